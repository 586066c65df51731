#!/usr/bin/python3
"""Writes a workbook for the tests of the .xlsx reader. Usage: xlsxfixture.py KIND FILE.
KIND: values (openpyxl, 1900 dates), date1904 (openpyxl, 1904 dates), handmade (the parts written
by hand: inline strings, rich text, cells and rows without references, no styles), truncated (a
sheet cut off in the middle)."""
import datetime
import sys
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904


def values(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "花名册"
    sheet.append(["工号", "姓名", "身份证号", "出生日期", "数", "在职"])
    sheet.append(["007", "张三", "110101199001011234", datetime.date(1990, 1, 31), 0.1, True])
    sheet["C2"].number_format = "@"
    sheet["D2"].number_format = "yyyy-mm-dd"
    sheet.append([8, "李四", 123456789012345678, datetime.date(1985, 12, 1), 1e20, False])
    sheet["D3"].number_format = 'yyyy"年"m"月"d"日"'
    # row 4 is left out; row 5 has cells in A and D only
    sheet["A5"] = "A005"
    sheet["D5"] = datetime.datetime(2000, 2, 29, 13, 30)
    sheet["D5"].number_format = "yyyy-mm-dd h:mm"
    sheet.append([1.0, -2.5, 1234567.0, 0.000001, 12.5, 5])
    sheet["E6"].number_format = "0.00"
    sheet["F6"].number_format = '"d"0'
    sheet.append([None, None, None, datetime.date(1900, 3, 1), datetime.date(1900, 1, 1), 3])
    sheet["D7"].number_format = "mm-dd-yy"
    sheet["E7"].number_format = "mm-dd-yy"
    second = book.create_sheet("第二页")
    second.append(["x"])
    book.save(path)


def date1904(path):
    book = openpyxl.Workbook()
    book.epoch = CALENDAR_MAC_1904
    sheet = book.active
    sheet.append([datetime.date(2026, 12, 13), datetime.date(1904, 1, 1)])
    sheet["A1"].number_format = "yyyy-mm-dd"
    sheet["B1"].number_format = "yyyy-mm-dd"
    book.save(path)


PARTS = {
    "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
</Types>""",
    "_rels/.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>""",
    "xl/workbook.xml": """<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:sheets><x:sheet name="Sheet1" sheetId="1" rel:id="rIdSheet"/></x:sheets>
</x:workbook>""",
    "xl/_rels/workbook.xml.rels": """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rIdSheet" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>
</Relationships>""",
}

SHEET = """<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
<x:row><x:c t="inlineStr"><x:is><x:t>王 五</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:r><x:t>北京</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t xml:space="preserve">市 </x:t></x:r><x:rPh sb="0" eb="2"><x:t>ベイジン</x:t></x:rPh></x:is></x:c><x:c t="b"><x:v>1</x:v></x:c><x:c t="str"><x:f>A1</x:f><x:v>王 五</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c></x:row>
<x:row r="3"><x:c r="C3"><x:v>1.5E+3</x:v></x:c><x:c r="E3" s="0"/></x:row>
<x:row r="4"/>
<x:row><x:c><x:v>-0</x:v></x:c><x:c t="inlineStr"><x:is><x:t>a&amp;b&lt;c_x000D_d_x005F_x0041_</x:t></x:is></x:c></x:row>
</x:sheetData></x:worksheet>"""


def handmade(path, sheet=SHEET):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in PARTS.items():
            package.writestr(name, text)
        package.writestr("xl/worksheets/data.xml", sheet)


def truncated(path):
    handmade(path, SHEET[: SHEET.index('<x:row r="4"/>') + 20])


{"values": values, "date1904": date1904, "handmade": handmade, "truncated": truncated}[sys.argv[1]](sys.argv[2])
