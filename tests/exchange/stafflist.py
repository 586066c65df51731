#!/usr/bin/python3
"""Writes a staff list as a personnel office keeps it in Excel: a heading row, then N persons.
Usage: stafflist.py FILE N. Dates are date cells, ID numbers text cells, except person 3's,
which is typed as a number (its last digits are lost)."""
import datetime
import sys

import openpyxl


def main(path, count):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "花名册"
    sheet.append(["工号", "姓名", "性别", "出生日期", "身份证号", "部门", "参加工作时间", "联系地址", "手机"])
    for i in range(1, count + 1):
        birth = datetime.date(1980, 1, 1) + datetime.timedelta(days=i)
        card = "1101011980%08d" % (i * 10 + 1)
        row = ["S%04d" % i, "职工%d" % i, "男" if i % 2 else "女", birth, card, "部门%d" % (i % 5),
               datetime.date(2002, 7, 1), "北京市海淀区, %d号" % i, 13900000000 + i]
        if i == 3:
            row[4] = int(card)
        sheet.append(row)
        line = sheet.max_row
        sheet.cell(line, 4).number_format = "yyyy-mm-dd"
        sheet.cell(line, 7).number_format = "yyyy-mm-dd"
        if i != 3:
            sheet.cell(line, 5).number_format = "@"
    book.save(path)


main(sys.argv[1], int(sys.argv[2]))
