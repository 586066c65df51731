#pragma once

#include "data/dmunit.h"
#include "exchange/findconditions.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "support/testdb.h"

#include <QDir>

/// A temporary installation for the search: six persons (one departed), a data folder and the
/// search window's 22 inputs in the window's order.
namespace searchfixture {

// 张 alone for the exact match, O"Neil for the quote inside a literal, 张六 has left.
inline const char* const persons =
    "INSERT INTO person(ID,name,sex,age,birth,duty,dept,dept_1,dept_2,date2,native,status) VALUES"
    " ('A001','张三','男',30,'1996-03-01','经理','生产部','一车间','一班','2003-05-01','北京',1),"
    " ('A002','张小明','男',25,'1980-01-01','职员','生产部','二车间',NULL,'2010-01-01','上海',1),"
    " ('A003','李四','女',41,'1985-06-15','经理','销售部',NULL,NULL,'2002-12-31','天津',1),"
    " ('A004','O\"Neil','男',35,'1991-02-02','职员','技术部',NULL,NULL,'2003-01-01','Cork',1),"
    " ('A005','张','女',50,'1976-07-07','职员','销售部',NULL,NULL,'1999-09-09','广州',1),"
    " ('A006','张六','男',28,'1998-08-08','职员','生产部',NULL,NULL,'2020-02-02','重庆',2);";

/// 3000 more persons, every twentieth a 张伟 of 技术研发部: 150 matches lying far apart, more
/// than a screen shows.
inline const int sparseMatches = 150;
inline const char* const sparsePersons = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                         "INSERT INTO person(ID,name,dept,status) SELECT printf('S%05d', i),"
                                         " CASE WHEN i % 20 = 0 THEN '张伟' || i ELSE '李' || i END,"
                                         " CASE WHEN i % 20 = 0 THEN '技术研发部' ELSE '生产部' END, 1 FROM n;";

/// The 22 inputs in the table's order, all empty and unticked, with their initial dates.
inline QList<findconditions::Input> formInputs()
{
    using findconditions::InputKind;
    const struct
    {
        InputKind kind;
        const char* hint;
    } table[] = {{InputKind::Choice, "duty"},      {InputKind::Choice, "technical"}, {InputKind::Choice, "isworker"},
                 {InputKind::Choice, "aboutpay"},  {InputKind::Text, "name"},        {InputKind::Text, "dept_2"},
                 {InputKind::Text, "dept_1"},      {InputKind::Choice, "dept"},      {InputKind::Choice, "sex"},
                 {InputKind::Choice, "education"}, {InputKind::Choice, "political"}, {InputKind::Text, "age >="},
                 {InputKind::Text, "age <="},      {InputKind::Choice, "ismarry"},   {InputKind::Text, "native"},
                 {InputKind::Choice, "folk"},      {InputKind::Text, "school"},      {InputKind::Text, "subject"},
                 {InputKind::Text, "cardID"},      {InputKind::Date, "date2 >="},    {InputKind::Date, "date2 <= "},
                 {InputKind::Date, "birth ="}};
    QList<findconditions::Input> inputs;
    for (const auto& row : table) {
        findconditions::Input input;
        input.kind = row.kind;
        input.hint = QString::fromLatin1(row.hint);
        if (row.kind == InputKind::Date) {
            input.date = input.hint.startsWith(QLatin1String("birth")) ? QDate(1980, 1, 1) : QDate(2003, 1, 1);
        }
        inputs << input;
    }
    return inputs;
}

/// Fills the input with that hint: a text, or for a date picker "yyyy-MM-dd" (ticked).
inline void fill(QList<findconditions::Input>& inputs, const QString& hint, const QString& value)
{
    for (findconditions::Input& input : inputs) {
        if (input.hint == hint) {
            if (input.kind == findconditions::InputKind::Date) {
                input.ticked = true;
                input.date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            } else {
                input.text = value;
            }
            return;
        }
    }
    qFatal("no input with that hint");
}

/// The folder with the database and data/; `apppath` points at it.
struct Folder
{
    Folder() : file(QString::fromUtf8(persons))
    {
        paths::setAppPath(file.folder());
        QDir(file.folder()).mkpath(QStringLiteral("data"));
        QDir(file.folder()).mkpath(QStringLiteral("reports"));
    }
    QString folder() const { return file.folder(); }

    testdb::TempFile file;
};

/// Opens a data module on the folder's database, logged in with `right`.
inline void connect(Tdm& dm, const testdb::TempFile& file, const QString& right = QStringLiteral("admin"))
{
    dm.db->setFileName(file.path());
    dm.loginright = right;
    dm.db->open();
}

/// The IDs the person query holds, in its order.
inline QStringList ids(engine::Query& query)
{
    QStringList ids;
    for (int row = 0; row < query.rowCount(); ++row) {
        ids << query.peek(row, query.fieldIndex(QStringLiteral("ID"))).toString();
    }
    return ids;
}

} // namespace searchfixture
