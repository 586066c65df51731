/*
 * Runs actions and steps inside try blocks so that no exception escapes them. runGuarded shows a
 * failure through the interaction, and ignoreErrors only logs it. Both treat AbortOp as a quiet
 * stop and return false. failureText chooses between a rule's own text and a cause in the
 * surroundings.
 */
#include "platform/errorboundary.h"

#include "platform/errors.h"
#include "platform/interaction.h"

#include <QtGlobal>

namespace errorboundary {

bool runGuarded(interaction::Interaction& ui, const std::function<void()>& action)
{
    // AbortOp derives from std::exception through RosterError. It must therefore be caught first,
    // or its message would be shown.
    try {
        action();
        return true;
    } catch (const AbortOp&) {
        // A silent abort ends the action without a message.
    } catch (const std::exception& e) {
        ui.showException(e);
    }
    return false;
}

bool ignoreErrors(const char* where, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const AbortOp&) {
        // Not a failure: the step gave itself up.
    } catch (const std::exception& e) {
        qWarning("%s: %s", where, qUtf8Printable(exceptionText(e)));
    }
    return false;
}

QString failureText(const std::exception& e, const QString& ruleText, const char* where)
{
    qWarning("%s: %s", where, qUtf8Printable(exceptionText(e)));
    // Only a RosterError with a cause (full disk, lock) replaces ruleText; every other exception
    // gets ruleText.
    const QString cause = causeText(e);
    return cause.isEmpty() ? ruleText : cause;
}

void showFailure(interaction::Interaction& ui, const std::exception& e, const QString& ruleText, const char* where)
{
    ui.ShowError(failureText(e, ruleText, where));
}

} // namespace errorboundary
