/*
 * Maps import columns to person fields through a fixed field menu and a 31-character availability
 * mask, and stores named mappings in an ini file. `fieldMenu` is the single table that the tag,
 * caption and field lookups search. `ColumnMap` keeps one tag per column beside the mask; `choose`
 * keeps the two in step, so a field can be held by at most one column. `assignByHeadings` and
 * `applyCaptions` fill the map from the file's headings or from a saved mapping, and `captions`
 * produces the list that `savedmappings::save` writes.
 */
#include "exchange/importmapping.h"

#include "exchange/exportdata.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QRegularExpression>

namespace importing {

const QList<MenuEntry>& fieldMenu()
{
    // Each field's tag equals its index plus one, and `heading` depends on this when it reads the
    // caption at `tag - 1`.
    static const QList<MenuEntry> entries = {
        {1, QStringLiteral("工号"), QStringLiteral("ID")},
        {2, QStringLiteral("姓名"), QStringLiteral("name")},
        {3, QStringLiteral("性别"), QStringLiteral("sex")},
        {4, QStringLiteral("生日"), QStringLiteral("birth")},
        {5, QStringLiteral("年龄"), QStringLiteral("age")},
        {6, QStringLiteral("民族"), QStringLiteral("folk")},
        {7, QStringLiteral("婚姻状况"), QStringLiteral("ismarry")},
        {8, QStringLiteral("身份证号"), QStringLiteral("cardID")},
        {9, QStringLiteral("联系电话"), QStringLiteral("phone")},
        {10, QStringLiteral("家庭电话"), QStringLiteral("call")},
        {11, QStringLiteral("手机"), QStringLiteral("mphone")},
        {12, QStringLiteral("籍贯"), QStringLiteral("native")},
        {13, QStringLiteral("联系地址"), QStringLiteral("addr")},
        {14, QStringLiteral("毕业学校"), QStringLiteral("school")},
        {15, QStringLiteral("所学专业"), QStringLiteral("subject")},
        {16, QStringLiteral("毕业时间"), QStringLiteral("gdate")},
        {17, QStringLiteral("部门"), QStringLiteral("dept")},
        {18, QStringLiteral("二级部门"), QStringLiteral("dept_1")},
        {19, QStringLiteral("三级部门"), QStringLiteral("dept_2")},
        {20, QStringLiteral("职工类型"), QStringLiteral("isworker")},
        {21, QStringLiteral("工资类别"), QStringLiteral("aboutpay")},
        {22, QStringLiteral("参加工作时间"), QStringLiteral("date1")},
        {23, QStringLiteral("本单位工作时间"), QStringLiteral("date2")},
        {24, QStringLiteral("文化程度"), QStringLiteral("education")},
        {25, QStringLiteral("工龄"), QStringLiteral("workage")},
        {26, QStringLiteral("本单位工龄"), QStringLiteral("hereworkage")},
        {27, QStringLiteral("政治面貌"), QStringLiteral("political")},
        {28, QStringLiteral("职称"), QStringLiteral("technical")},
        {29, QStringLiteral("职务"), QStringLiteral("duty")},
        {30, QStringLiteral("退休类别"), QStringLiteral("retirekind")},
        {CancelTag, QStringLiteral("[取消本字段]"), QString()},
    };
    return entries;
}

QString fieldOfTag(int tag)
{
    for (const MenuEntry& entry : fieldMenu()) {
        if (entry.tag == tag) {
            return entry.field;
        }
    }
    // Both an unknown tag and CancelTag lead here with an empty string; the cancel entry's field
    // is empty.
    return {};
}

int tagOfCaption(const QString& caption)
{
    for (const MenuEntry& entry : fieldMenu()) {
        // The cancel entry is skipped, so its caption, or "-", yields 0 and leaves a column free.
        if (entry.caption == caption && entry.tag != CancelTag) {
            return entry.tag;
        }
    }
    return 0;
}

QString headingKey(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            key += c;
        }
    }
    // For example, " Card ID " becomes "cardid". Removing blanks before case folding lets "联系 电话"
    // match "联系电话".
    return key.toCaseFolded();
}

QHash<QString, int> headingTags(const QString& iniFile)
{
    QHash<QString, int> tags;
    QHash<QString, int> tagOfField;
    for (const MenuEntry& entry : fieldMenu()) {
        if (entry.tag != CancelTag) {
            tags.insert(headingKey(entry.caption), entry.tag);
            tagOfField.insert(headingKey(entry.field), entry.tag);
        }
    }
    // Field names are inserted after the captions, so a field name wins over a caption with the
    // same key.
    for (auto it = tagOfField.cbegin(); it != tagOfField.cend(); ++it) {
        tags.insert(it.key(), it.value());
    }
    // The export's captions, so that a file this program wrote comes back in by its headings.
    for (const exporting::ExportField& field : exporting::readFieldList(iniFile)) {
        // `value` gives 0 for an export field outside the menu, so that caption is dropped. A
        // caption already present keeps its menu tag.
        const int tag = tagOfField.value(headingKey(field.field));
        if (tag != 0 && !tags.contains(headingKey(field.caption))) {
            tags.insert(headingKey(field.caption), tag);
        }
    }
    return tags;
}

namespace {

/// The mask position of a menu entry's tag: the field tags are their own positions, the cancel
/// entry is the last.
int positionOf(int tag)
{
    // For example, tag 5 maps to position 5 and CancelTag maps to position 31, which is mask index
    // 30.
    return tag == CancelTag ? MaskLength : tag;
}

} // namespace

void ColumnMap::reset(int columns)
{
    m_mask = QString(MaskLength, u'T');
    // Each column's tag returns to 0, including column 0, which is never assigned.
    m_tags.assign(size_t(columns), 0);
}

QString ColumnMap::heading(int column) const
{
    return isAssigned(column) ? fieldMenu().at(tagOf(column) - 1).caption : QString();
}

bool ColumnMap::isAssigned(int column) const
{
    return column > 0 && column < columnCount() && tagOf(column) != 0;
}

void ColumnMap::toggle(int tag)
{
    const int at = positionOf(tag) - 1;
    // Only `choose` calls this, and always in pairs: the old field goes back from "F" to "T" and
    // the new one goes from "T" to "F".
    m_mask[at] = m_mask.at(at) == u'T' ? u'F' : u'T';
}

bool ColumnMap::choose(int column, int tag)
{
    if (column <= 0 || column >= columnCount()) {
        return false;
    }
    if (tag == CancelTag) {
        if (isAssigned(column)) {
            // The column gives its field back to the menu before it is cleared.
            toggle(tagOf(column));
        }
        m_tags[size_t(column)] = 0;
        return true;
    }
    // Asking for the field the column already holds fails here as well, because its position is
    // already "F".
    if (fieldOfTag(tag).isEmpty() || !offered(positionOf(tag))) {
        return false;
    }
    if (isAssigned(column)) {
        toggle(tagOf(column));
    }
    toggle(tag);
    m_tags[size_t(column)] = tag;
    return true;
}

void ColumnMap::rebuildMask()
{
    m_mask = QString(MaskLength, u'T');
    for (int column = 1; column < columnCount(); ++column) {
        if (isAssigned(column)) {
            // The cancel position is never set to "F", so the cancel entry stays offered.
            m_mask[positionOf(tagOf(column)) - 1] = u'F';
        }
    }
}

QList<int> ColumnMap::assignByHeadings(const QStringList& headings, const QHash<QString, int>& tags)
{
    QList<int> unmapped;
    // The loop stops at whichever is shorter, the columns or the headings; `headings[column - 1]`
    // is column 1's text at index 0.
    for (int column = 1; column < columnCount() && column <= headings.size(); ++column) {
        if (isAssigned(column)) {
            continue;
        }
        const int tag = tags.value(headingKey(headings[column - 1]));
        // When a second column names a field that is already taken, `choose` refuses it, and that
        // column is reported as unmapped.
        if (tag == 0 || !choose(column, tag)) {
            unmapped << column;
        }
    }
    return unmapped;
}

QStringList ColumnMap::captions() const
{
    QStringList result;
    for (int column = 1; column < columnCount(); ++column) {
        // For a three-column map (序号 plus two) with only column 2 set to 姓名, the result is ["-",
        // "姓名"].
        result << (isAssigned(column) ? heading(column) : QStringLiteral("-"));
    }
    return result;
}

void ColumnMap::applyCaptions(const QStringList& captions)
{
    // `reset` keeps the column count but clears every tag and offers every field again before the
    // saved captions are applied.
    reset(columnCount());
    for (int column = 1; column < columnCount() && column <= captions.size(); ++column) {
        const int tag = tagOfCaption(captions[column - 1]);
        if (tag != 0) {
            // A refused choice, such as a caption repeated later in the list, leaves that column
            // free.
            choose(column, tag);
        }
    }
}

QList<ColumnMap::Assigned> ColumnMap::assigned() const
{
    QList<Assigned> result;
    for (int column = 1; column < columnCount(); ++column) {
        if (isAssigned(column)) {
            result.append({column, heading(column), fieldOfTag(tagOf(column))});
        }
    }
    return result;
}

namespace savedmappings {

namespace {

const QString kSection = QStringLiteral("mappings");

} // namespace

QString file()
{
    return paths::datapath() + QStringLiteral("importmap.ini");
}

QStringList names()
{
    return ini::sectionKeys(file(), kSection);
}

QStringList captions(const QString& name)
{
    const QString saved = ini::readString(file(), kSection, name, QString());
    // The captions are split on the commas that `save` joins them with; none of the menu captions
    // contain a comma.
    return saved.isEmpty() ? QStringList() : saved.split(u',');
}

void save(const QString& name, const QStringList& captions)
{
    static const QRegularExpression unfit(QStringLiteral("[=\\[\\]\\r\\n]"));
    const QString trimmed = name.trimmed();
    // The check runs on the trimmed name, and that same trimmed name becomes the key, so " a " and
    // "a" are the same mapping.
    if (trimmed.isEmpty() || trimmed.contains(unfit)) {
        throw FileError(QStringLiteral("映射的名称不能为空，也不能含有“=”“[”“]”"));
    }
    ini::writeString(file(), kSection, trimmed, captions.join(u','));
}

} // namespace savedmappings

} // namespace importing
