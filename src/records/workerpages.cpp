/*
 * Holds the per-page table of the personnel browser and the small rules read beside it.
 * description looks up one of the table's entries by page number. cellChoices gives the fixed
 * texts of a detail cell. filterWhere builds the quick filter's where text, choosing a pinyin
 * condition or a LIKE prefix. SortCycle turns successive clicks on column titles into an order
 * text.
 */
#include "records/workerpages.h"

#include "data/contractlaw.h"
#include "data/likeliteral.h"
#include "data/pinyinkey.h"

#include <array>

namespace workerpages {
namespace {

// Built on the first call and kept until exit, so the references description hands out stay valid
// for the whole run.
const std::array<PageDescription, PageCount>& pages()
{
    // Indexed by page number, so the entries must follow the page order. Each entry gives, in
    // order: caption, add caption, saved message, delete question, grid columns, sortable,
    // fixedColumns, prints and printTitle. Only 奖惩纪录 sets fixedColumns; 合同管理 and 调动记录 are not
    // sortable; 备注 alone prints nothing and has no add caption.
    static const std::array<PageDescription, PageCount> table{{
        {QStringLiteral("基本档案"),
         QStringLiteral("新建人员"),
         QStringLiteral("人员资料保存成功！"),
         QStringLiteral("你真的要删除本条记录吗？"),
         {},
         false,
         false,
         true,
         QString()},
        {QStringLiteral("家庭成员"),
         QStringLiteral("新增家庭成员"),
         QStringLiteral("家庭成员保存成功！"),
         QStringLiteral("你真的要删除本条\"家庭成员\"吗？"),
         {{"name", "成员姓名", 60},
          {"relation", "与本人关系", 70},
          {"date", "出生日期", 80},
          {"dept", "工作单位", 70},
          {"duty", "担任职务", 70},
          {"political", "政治面貌", 60},
          {"phone", "联系电话", 70}},
         true,
         false,
         true,
         QStringLiteral("家庭成员报表")},
        {QStringLiteral("工作经历"),
         QStringLiteral("新增工作经历"),
         QStringLiteral("工作经历保存成功！"),
         QStringLiteral("你真的要删除本条\"工作经历\"吗？"),
         {{"date1", "开始时间", 80},
          {"date2", "结束时间", 80},
          {"company", "工作单位", 70},
          {"dept", "部门名称", 70},
          {"duty", "担任职务", 70},
          {"level1", "级别", 70}},
         true,
         false,
         true,
         QStringLiteral("工作经历报表")},
        {QStringLiteral("奖惩纪录"),
         QStringLiteral("新增奖惩纪录"),
         QStringLiteral("奖惩纪录保存成功！"),
         QStringLiteral("你真的要删除本条\"奖惩纪录\"吗？"),
         {{"sorts", "奖惩种类", 60},
          {"date1", "奖惩日期", 80},
          {"reason1", "奖惩原因", 60},
          {"dept", "奖惩批准单位", 80},
          {"date2", "解除处分日期", 80},
          {"reason2", "解除处分原因", 100}},
         true,
         true,
         true,
         QStringLiteral("奖惩记录报表")},
        {QStringLiteral("职称评定"),
         QStringLiteral("新增职称评定"),
         QStringLiteral("职称评定保存成功！"),
         QStringLiteral("你真的要删除本条\"职称评定\"吗？"),
         {{"tech", "专业技术资格名", 90},
          {"mode", "取得方式", 60},
          {"date0", "取得日期", 60},
          {"duty", "聘用专业技术职务", 100},
          {"date1", "聘用开始时间", 80},
          {"date2", "聘用结束时间", 80},
          {"dept", "聘用单位", 60}},
         true,
         false,
         true,
         QStringLiteral("职称评定报表")},
        {QStringLiteral("培训纪录"),
         QStringLiteral("新建培训记录"),
         QStringLiteral("培训纪录保存成功！"),
         QStringLiteral("你真的要删除本条\"培训纪录\"吗？"),
         {{"mode", "培训方式", 60},
          {"date1", "开始时间", 80},
          {"date2", "结束时间", 80},
          {"term", "培训期限", 60},
          {"subject", "所学专业", 60},
          {"dept", "培训单位", 60},
          {"content", "培训内容", 60},
          {"outlay", "培训经费", 60},
          {"result", "培训结果", 60}},
         true,
         false,
         true,
         QStringLiteral("培训纪录报表")},
        {QStringLiteral("合同管理"),
         QStringLiteral("新建合同"),
         QStringLiteral("合同保存成功！"),
         QStringLiteral("你真的要删除本条\"合同\"吗？"),
         {{"contract_no", "合同编号", 80},
          {"name", "合同名称", 80},
          {"category", "合同类型", 80},
          {"prop", "合同性质", 80},
          {"start_date", "起始日期", 80},
          {"end_date", "终止日期", 80},
          {"probation_end", "试用期至", 80},
          {"comment", "备注", 80}},
         false,
         false,
         true,
         QStringLiteral("合同")},
        {QStringLiteral("调动记录"),
         QStringLiteral("新建调动记录"),
         QStringLiteral("调动纪录保存成功！"),
         QStringLiteral("你真的要删除本条\"调动记录\"吗？"),
         {{"date", "日期", 80},
          {"category", "类别", 87},
          {"from_value", "调动前", 114},
          {"to_value", "调动后", 112},
          {"reason", "调动原因", 123}},
         false,
         false,
         true,
         QStringLiteral("调动记录报表")},
        {QStringLiteral("备注"),
         QString(),
         QStringLiteral("备注保存成功！"),
         QString(),
         {},
         false,
         false,
         false,
         QString()},
    }};
    return table;
}

} // namespace

const PageDescription& description(int page)
{
    // Any number outside the table falls back to the person page, so description(-1) and
    // description(PageCount) both give the 基本档案 entry.
    return pages()[std::size_t(page >= 0 && page < PageCount ? page : PersonPage)];
}

QStringList cellChoices(int page, const QString& field)
{
    // The three kinds of labour contract the law knows (劳动合同法第十二条), in its words, which
    // the contract rules read.
    if (page == detailpages::ContractsPage && field == QLatin1String("category")) {
        // Any other page or field gets an empty list, which callers take as a free-text cell.
        return {contractlaw::FixedTermText, contractlaw::OpenEndedText, contractlaw::TaskText};
    }
    return {};
}

QString filterWhere(const QString& field, const QString& typed, const QString& table)
{
    // Nothing typed gives no condition at all, not an empty LIKE.
    if (typed.isEmpty()) {
        return QString();
    }
    // A name typed in Latin letters finds the names whose pinyin begins with it ("zw" 张伟). The
    // full pinyin of a Latin name is its letters, so the names that begin with the text are among
    // them: the pinyin condition alone, which the key indexes answer, finds what the prefix did.
    if (field.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 && pinyinkey::isPinyinText(typed)) {
        return QStringLiteral("WHERE ") + pinyinkey::condition(typed, table);
    }
    // The "*" passed to likeLiteral is Jet's wild card for any characters, making the typed text a
    // prefix. An invalid pattern makes likeLiteral throw, and this function lets that reach the
    // caller.
    return QStringLiteral("WHERE %1 LIKE %2").arg(field, likeLiteral(typed, QStringLiteral("*")));
}

// Trace on one column: the first click sets ascending and returns field, the second returns "field
// DESC", the third returns an empty text, and the fourth starts again at ascending. A click on
// another column always starts it at ascending, whatever the old column's mark was. Only one
// column is tracked, so the old column's mark is gone.
QString SortCycle::click(int column, const QString& field)
{
    if (column != m_column) {
        m_column = column;
        m_mark = Mark::Ascending;
    } else {
        m_mark = m_mark == Mark::None ? Mark::Ascending : m_mark == Mark::Ascending ? Mark::Descending : Mark::None;
    }
    switch (m_mark) {
    case Mark::Ascending:
        return field;
    case Mark::Descending:
        return field + QStringLiteral(" DESC");
    case Mark::None:
        break;
    }
    // Reached only when the mark has just become None.
    return QString();
}

} // namespace workerpages
