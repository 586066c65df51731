#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <new>

QString exceptionText(const std::exception& e)
{
    if (auto* roster = dynamic_cast<const RosterError*>(&e)) {
        return roster->message();
    }
    // A failure the program does not know by name: said in Chinese, the library's own text kept
    // for whoever reads the report.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        return causeMessage(QStringLiteral("内存不足，操作没有完成"), QString::fromUtf8(e.what()));
    }
    return causeMessage(QStringLiteral("程序内部出错，操作没有完成"), QString::fromUtf8(e.what()));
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

namespace {

/// What the file system's own text means, found by comparing it with the C library's text for
/// each error number, so it holds in any language the library speaks.
QString fileSystemCause(const QString& reason)
{
    struct Known
    {
        int error;
        const char* cause;
    };
    static const Known known[] = {
        {ENOSPC, "磁盘已满"},           {EDQUOT, "超出了磁盘配额"},
        {EROFS, "磁盘是只读的"},        {EACCES, "没有访问权限"},
        {EPERM, "没有操作权限"},        {EISDIR, "这是一个文件夹，不是文件"},
        {ENOENT, "文件或文件夹不存在"}, {ENOTDIR, "路径中有一段不是文件夹"},
        {EEXIST, "文件已存在"},         {ENAMETOOLONG, "文件名太长"},
        {EBUSY, "文件正被使用"},        {ETXTBSY, "文件正被使用"},
        {EMFILE, "打开的文件太多"},     {EIO, "读写磁盘时出错"},
        {EXDEV, "不能跨磁盘改名"},
    };
    for (const Known& entry : known) {
        const QString text = QString::fromLocal8Bit(std::strerror(entry.error));
        if (!text.isEmpty() && reason.contains(text, Qt::CaseInsensitive)) {
            return QString::fromUtf8(entry.cause);
        }
    }
    return {};
}

} // namespace

QString fileFailureText(const QString& sentence, const QString& reason)
{
    const QString cause = fileSystemCause(reason);
    return causeMessage(cause.isEmpty() ? sentence : sentence + QStringLiteral("：") + cause, reason);
}
