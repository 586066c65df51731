#pragma once

#include <QList>
#include <QString>
#include <QVariant>

/// The layout of the archive workbook, which holds the whole personnel archive: a sheet 人员 with
/// every field of table person but the photo and the years the program derives from dates (年龄,
/// 工龄, 本单位工龄), and a sheet for each detail list with its person's 工号 and every field of
/// its table. Export and import both read it, so that what one writes the other reads back.
namespace archivebook {

/// A column of a sheet: its heading and the table's field.
struct Column
{
    QString caption;
    QString field;
};

/// A sheet and the table it holds. The first column is the 工号 (the table's key field).
struct Sheet
{
    QString name;
    QString table;
    QString keyField;
    QList<Column> columns;
};

/// 人员: the field menu's captions in their order, then 备注 and 状态.
const Sheet& personSheet();
/// 家庭成员, 工作经历, 奖惩纪录, 职称评定, 培训纪录, 劳动合同, 调动记录, in the order of the detail
/// tables; a redeployment's own number is left out (it is numbered anew), its date kept.
const QList<Sheet>& detailSheets();

/// The field of table person the 状态 column holds.
inline const QString StatusField = QStringLiteral("status");
/// 在职 for status 1, 离职 for 2; any other stored value as its number.
QString statusText(const QVariant& status);
/// The stored status of a 状态 text (在职, 离职, or a number); an empty text gives an invalid
/// value (no status given). Throws ValueRefused for any other text.
QVariant statusValue(const QString& text);

} // namespace archivebook
