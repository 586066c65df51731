#pragma once

#include "exchange/findconditions.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class Tdm;

namespace engine {
class Query;
}
namespace interaction {
class Interaction;
}
namespace report {
class Report;
}

/// What the search window does to the data module's shared person query, without the
/// window: the search itself, showing everybody, closing, the result line, the deletion of every
/// found person and the printed list. Messages go through the seam object handed in.
namespace searchrules {

/// The error box of a condition the query cannot take.
inline const QString kConditionError = QStringLiteral("查询条件有错，请检查！");

/// What a search did to the person query.
enum class SearchOutcome
{
    Untouched, ///< nothing filled in: the query stays as it was
    Searched,  ///< reopened with the new `where`
    Failed,    ///< the error box "查询条件有错，请检查！" was shown
    Refused    ///< a typed text is no valid pattern: its error box was shown, the query stays as it was
};

/// Steps 2 to 5 of the search: builds the condition text from the inputs and, when it holds
/// anything, closes the person query, sets its `where` to "WHERE " + C without its first four
/// characters and opens it. A failure there shows "查询条件有错，请检查！". An age box that is not a
/// whole number closes the query with its `where` unchanged and shows the same box: its text never
/// reaches the database. An invalid pattern shows likeLiteral's text once and touches nothing.
SearchOutcome search(engine::Query& persons, const QList<findconditions::Input>& inputs, bool exact,
                     interaction::Interaction& ui);

/// Step 7: "找到  " + count + "  条记录!  双击可以查看更详细信息。", or the none-found text when the
/// query is closed or holds nobody. While the query still reads its rows in steps, it reads no
/// further: "已找到  " + the rows read so far + "  条记录…".
QString resultLine(const engine::Query& persons);

/// Reads the person query's next step of rows, so that the rows after the first screen and the
/// count come between events; whether rows remain to be read.
bool readFurther(engine::Query& persons);

inline const QString kSearching = QStringLiteral("正 在 查 找,请 稍 候………………");
inline const QString kNoneFound = QStringLiteral("没有找到符合条件的记录，请检查一下查询条件是否有误！");

/// "&3.显示所有人员": closes the query when open, clears its `where` and opens it; a failure shows
/// "查询条件有错，请检查！".
void showAll(engine::Query& persons, interaction::Interaction& ui);

/// Closing the window: closes the query and clears its `where`, without reopening it; a failure
/// shows "查询条件有错，请检查！".
void closeSearch(engine::Query& persons, interaction::Interaction& ui);

/// The status texts of the deletion of every found person.
inline const QString kDeleteStarted = QStringLiteral("开始删除查询到的记录");
QString deletingText(int i);
QString deleteFailedText(int i);
inline const QString kDeleteDone = QStringLiteral("查询到的记录删除完毕");

/// What the deletion of the found persons did.
enum class DeleteOutcome
{
    Nothing, ///< no record, or a guest (refused with the standard refusal), or the question answered No
    Deleted, ///< every found person deleted
    Stopped  ///< a deletion failed; those before it stay deleted
};

/// "4.删除查询到的数据": a guest is refused; nothing happens on an empty or closed query; the
/// query goes to its first record, the question "真的要删除查询到的所有记录吗？" is asked, then every
/// record is deleted one after another, `status` getting "开始删除查询到的记录", "正在删除第" + i +
/// "条记录" after each deletion (i from 0) and "查询到的记录删除完毕" at the end. The first failure
/// ends the command with "删除第" + i + "条记录时出错". The deletions share one transaction,
/// committed at the end or at the failure. `status` must not run pending events: the loop holds
/// the query and its transaction.
DeleteOutcome deleteFound(Tdm& dm, interaction::Interaction& ui, const std::function<void(const QString&)>& status);

/// The list "人事档案查询明晰表" of every person the query holds (first to last): "打印日期：" and
/// the date, the heading row 工号, 姓名, 性别, 年龄, 部门, 籍贯, 入本单位时间, one row per person, a
/// rule of "=" and "第" + page + "页". The query must stay open until the report is painted.
std::unique_ptr<report::Report> foundList(engine::Query& persons, const QDate& printDate);

} // namespace searchrules
