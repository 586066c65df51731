/*
 * Builds a frameless 450×300 dialog. Its background label shows a drawn picture, replaced on
 * showing by pic/start.jpg when that file loads, with four right-aligned text labels stacked at
 * the bottom. The constructor reads the installation file, passes the title to the interaction
 * object and the window, and hides the texts in OEM mode. A mouse release anywhere closes the
 * dialog, and WA_DeleteOnClose then deletes it.
 */
#include "app/taboutbox.h"

#include "app/sysinfo.h"
#include "platform/interaction.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

TAboutBox::TAboutBox(interaction::Interaction& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutBoxDialog"));
    // Deleted when closed, so a caller keeping a pointer past close needs a QPointer, as showAbout
    // uses.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(450, 300);

    // Created before the main window, so it reads the installation file by itself.
    const AboutInfo info = readAboutInfo(paths::sysinifile());
    ui.setTitle(info.appTitle);
    m_title = info.appTitle;
    setWindowTitle(info.appTitle);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ProgramIconLabel"));
    // The picture label covers the whole fixed size, and the layout built below places its labels
    // over it.
    m_picture->setGeometry(0, 0, 450, 300);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(builtInPicture(info.appTitle));

    auto makeLabel = [this](const QString& text, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setStyleSheet(QStringLiteral("color: #1b2a4a; background: transparent;"));
        // Right-aligned: the start picture keeps its own caption at the bottom left.
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    m_copyright = makeLabel(info.copyright, "CopyrightLabel");
    m_version = makeLabel(info.version, "VersionLabel");
    m_website = makeLabel(info.website, "WebsiteLabel");
    m_mail = makeLabel(info.mail, "MailLabel");

    auto* texts = new QVBoxLayout(this);
    texts->setContentsMargins(24, 24, 18, 10);
    texts->setSpacing(0);
    texts->addStretch();
    texts->addWidget(m_version);
    texts->addWidget(m_copyright);
    texts->addWidget(m_website);
    texts->addWidget(m_mail);

    // In OEM mode all four labels are hidden, so only the picture remains.
    if (info.oemmode) {
        for (QLabel* label : {m_copyright, m_version, m_website, m_mail}) {
            label->hide();
        }
    }
}

QPixmap TAboutBox::builtInPicture(const QString& title)
{
    QPixmap pixmap(450, 300);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0xdf, 0xec, 0xfb));
    sky.setColorAt(1, QColor(0x6f, 0x9c, 0xd6));
    painter.fillRect(pixmap.rect(), sky);
    // A stack of folders, the archive the program keeps.
    for (int i = 0; i < 3; ++i) {
        // Each folder is shifted 14 px right and 18 px down from the one before. For example, i =
        // 2 gives a 110×80 rectangle at (328, 96).
        const QRectF folder(300 + i * 14, 60 + i * 18, 110, 80);
        painter.setPen(QPen(QColor(0x8a, 0x5a, 0x12), 2));
        // The folders are drawn back to front and each later one is darker: darker factors 100,
        // 108 and 116, where 100 keeps the base colour.
        painter.setBrush(QColor(0xf3, 0xc6, 0x5f).darker(100 + i * 8));
        painter.drawRoundedRect(folder, 6, 6);
    }
    painter.setPen(QColor(0x10, 0x24, 0x4a));
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(24, 40, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    font.setPixelSize(14);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(26, 100, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("人事档案管理"));
    return pixmap;
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // The path is apppath + "pic" + separator, so apppath is taken to end with its own separator.
    const QString startPicture =
        paths::apppath() + QStringLiteral("pic") + QDir::separator() + QStringLiteral("start.jpg");
    // This check runs on every show. A missing or unreadable start.jpg leaves the picture set
    // before in place.
    if (QFile::exists(startPicture)) {
        const QPixmap picture(startPicture);
        if (!picture.isNull()) {
            m_picture->setPixmap(picture);
        }
    }
    QDialog::showEvent(event);
}

// Any button's release closes the dialog, and because of WA_DeleteOnClose the close also deletes
// it.
void TAboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    close();
}
