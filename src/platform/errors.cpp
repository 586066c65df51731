#include "platform/errors.h"

QString exceptionText(const std::exception& e)
{
    if (auto* roster = dynamic_cast<const RosterError*>(&e)) {
        return roster->message();
    }
    return QString::fromUtf8(e.what());
}

QString causeMessage(const QString& sentence, const QString& detail)
{
    return detail.isEmpty() ? sentence : sentence + QStringLiteral("（") + detail + QStringLiteral("）");
}

QString causeText(const std::exception& e)
{
    if (auto* roster = dynamic_cast<const RosterError*>(&e)) {
        return roster->causeText();
    }
    return {};
}
