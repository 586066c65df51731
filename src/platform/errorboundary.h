#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

/// The one error boundary of the program. No exception may leave a Qt slot or event handler (Qt
/// calls that undefined behaviour), so every command, button and menu action runs through it:
/// `RosterError` and `std::exception` are shown as the default error display shows them, `AbortOp`
/// ends the action without a message, and the program goes on.
namespace interaction {
class Interaction;
}

namespace errorboundary {

/// Runs `action`; an exception it throws is shown through `ui` (or dropped silently for AbortOp).
/// True when the action ran to its end.
bool runGuarded(interaction::Interaction& ui, const std::function<void()>& action);

/// Runs a step whose failure the caller's rule ignores. The failure is not shown, but its text
/// still goes to qWarning, prefixed with `where`. True when the step ran to its end.
bool ignoreErrors(const char* where, const std::function<void()>& step);

/// What a failed action shows where its rule gives the text (`ruleText`, such as
/// "查询条件有错，请检查！"): that text, unless the failure lies in the surroundings (a full disk, a
/// lock, a damaged file), which is named instead in the one form of causeMessage, so that nobody
/// mends a search that was never wrong. Either way the exception's own text goes to qWarning,
/// prefixed with `where`.
QString failureText(const std::exception& e, const QString& ruleText, const char* where);

/// Shows failureText in an error box through `ui`.
void showFailure(interaction::Interaction& ui, const std::exception& e, const QString& ruleText, const char* where);

namespace detail {
/// Calls `action` without arguments. The unused type list makes the call depend on the signal's
/// arguments, so that a compiler checks it only where it is chosen; Clang checks a call in a
/// discarded branch at once when nothing in it depends on the template.
template <typename... SignalArgs, typename Action> void callWithoutArguments(const Action& action)
{
    action();
}
} // namespace detail

/// Wraps a slot for connect(): the result takes whatever arguments the signal sends, passes them
/// on when `action` accepts them (else calls it without), and runs it through runGuarded, which
/// shows a failure through `ui`.
template <typename Action> auto guarded(interaction::Interaction& ui, Action action)
{
    return [&ui, action = std::move(action)](auto&&... args) {
        runGuarded(ui, [&] {
            if constexpr (std::is_invocable_v<const Action&, decltype(args)...>) {
                action(std::forward<decltype(args)>(args)...);
            } else {
                detail::callWithoutArguments<decltype(args)...>(action);
            }
        });
    };
}

/// The same for a member function: `guarded(ui, this, &Window::saveClick)`.
template <typename Object, typename Method> auto guarded(interaction::Interaction& ui, Object* object, Method method)
{
    return guarded(ui, [object, method](auto&&... args) -> decltype(std::invoke(method, object, args...)) {
        return std::invoke(method, object, std::forward<decltype(args)>(args)...);
    });
}

} // namespace errorboundary

using errorboundary::failureText;
using errorboundary::guarded;
using errorboundary::ignoreErrors;
using errorboundary::runGuarded;
using errorboundary::showFailure;
