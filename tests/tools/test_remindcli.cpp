#include "data/retirementrule.h"
#include "remindersfixture.h"
#include "support/clirun.h"
#include "support/testdb.h"

#include <QTest>

#include <optional>

namespace {

struct Retiring
{
    QDate birth;
    QString sex;
    QString kind;
    int ageMonths = 0;
};

/// A person born to retire in `month` (of whichever category reaches it first), with the rule's
/// own age for him; not born in `today`'s month, so that he has no birthday in the birthday list.
/// Not every month is reached: where a step adds a month, the month between is nobody's.
std::optional<Retiring> retiringIn(const QDate& month, const QDate& today)
{
    const QString target = retirementrule::monthText(month);
    const QList<std::pair<QString, QString>> categories{{QStringLiteral("男"), QString()},
                                                        {QStringLiteral("女"), QStringLiteral("女职工（原55岁）")},
                                                        {QStringLiteral("女"), QStringLiteral("女职工（原50岁）")}};
    for (const auto& [sex, kind] : categories) {
        for (QDate birth(1940, 1, 10); birth.year() < 2010; birth = birth.addMonths(1)) {
            const auto retirement = retirementrule::retirementOf(birth, sex, kind);
            if (retirement && retirementrule::monthText(retirement->month) == target &&
                birth.month() != today.month()) {
                return Retiring{birth, sex, kind, retirement->ageMonths};
            }
        }
    }
    return std::nullopt;
}

/// Three persons on the job: one retired two years or more ago, one retiring within six months
/// (as late as can be), one after them; and what the list prints for each.
struct RetirementFixture
{
    explicit RetirementFixture(const QDate& today)
    {
        const QDate month(today.year(), today.month(), 1);
        // The month searched from, and the direction of the search.
        const QList<std::pair<int, int>> searches{{-25, -1}, {6, -1}, {7, 1}};
        QStringList values;
        for (int i = 0; i < searches.size(); ++i) {
            int offset = searches[i].first;
            std::optional<Retiring> person;
            while (!(person = retiringIn(month.addMonths(offset), today))) {
                offset += searches[i].second;
            }
            const QDate retires = month.addMonths(offset);
            offsets << offset;
            const QString id = QStringLiteral("R%1").arg(i + 1);
            values << QStringLiteral("('%1','退%2','%3','%4','人事部',1,'%5','%6')")
                          .arg(id, QString::number(i + 1), person->sex, person->birth.toString(Qt::ISODate),
                               person->kind, retirementrule::monthText(retires));
            lines << QStringList{id,
                                 QStringLiteral("退%1").arg(i + 1),
                                 QStringLiteral("人事部"),
                                 person->birth.toString(Qt::ISODate),
                                 person->kind.isEmpty() ? retirementrule::categoryTexts().first() : person->kind,
                                 retirementrule::ageText(person->ageMonths),
                                 retirementrule::monthText(retires)}
                             .join(u'\t') +
                         u'\n';
        }
        sql = QStringLiteral("INSERT INTO person(ID,name,sex,birth,dept,status,retirekind,retiremonth) VALUES ") +
              values.join(u',') + u';';
    }

    /// The printed list looking `monthsAhead` months past this one.
    QString listed(int monthsAhead) const
    {
        QString text = QStringLiteral("即将退休的员工\n工号\t姓名\t部门\t生日\t退休类别\t退休年龄\t退休日期\n");
        for (int i = 0; i < lines.size(); ++i) {
            if (offsets[i] <= monthsAhead) {
                text += lines[i];
            }
        }
        return text;
    }

    QString sql;
    QStringList lines;  ///< by retirement month
    QList<int> offsets; ///< months from this one
};

} // namespace

/// roster-cli remind: the lists with their headings as tab-separated UTF-8.
class TestRemindCli : public QObject
{
    Q_OBJECT

private slots:
    void prints_data()
    {
        const QDate today = QDate::currentDate();
        const QString m = QString::number(today.month());
        const QString birthdays = "本月过生日的员工\n姓名\t生日\t部门\t职务\n一号\t" + m +
                                  "月1日\t技术部\t主管\n中号\t" + m + "月15日\t生产部\t组长\n末号\t" + m + "月" +
                                  QString::number(today.daysInMonth()) + "日\t技术部\t\n";
        const auto in = [&](int days) { return today.addDays(days).toString(Qt::ISODate); };
        const QString contracts =
            "一个月内合同到期的员工\n姓名\t起始日期\t到期日\t合同编号\t合同名称\t合同类别\t合同性质\n"
            "一号\t2019-05-06\t" +
            in(0) + "\tC00\t劳动合同\t固定期限\t新签\n一号\t2020-01-01\t" + in(10) +
            "\tC10\t劳动合同\t固定期限\t续签\n外月\t2021-03-04\t" + in(29) + "\tC29\t劳务协议\t任务\t新签\n";
        // 一号's and 中号's next contract would be the third fixed-term one in a row, from 60 days
        // before their current ones end; nobody else has a finding.
        const QString contractLaw =
            "劳动合同提醒\n工号\t姓名\t部门\t合同编号\t提醒内容\t日期\n"
            "P1\t一号\t技术部\tC10\t应订立无固定期限劳动合同（劳动合同法第十四条）\t" +
            in(10) + "\nP3\t中号\t生产部\tC30\t应订立无固定期限劳动合同（劳动合同法第十四条）\t" + in(30) + "\n";
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        const RetirementFixture retiring(today);
        const QString retirements = retiring.listed(6);
        QTest::newRow("every list") << QStringList{"remind"} << 0
                                    << birthdays + "\n" + contracts + "\n" + contractLaw + "\n" + retirements;
        QTest::newRow("birthdays") << QStringList{"remind", "birthdays"} << 0 << birthdays;
        QTest::newRow("contracts") << QStringList{"remind", "contracts"} << 0 << contracts;
        QTest::newRow("contract-law") << QStringList{"remind", "contract-law"} << 0 << contractLaw;
        QTest::newRow("retirements, six months ahead") << QStringList{"remind", "retirements"} << 0 << retirements;
        const int last = retiring.offsets.last();
        QTest::newRow("retirements, as far as the last one")
            << QStringList{"remind", "retirements", "--months", QString::number(last)} << 0 << retiring.listed(last);
        QTest::newRow("retirements, this month")
            << QStringList{"remind", "--months", "0", "retirements"} << 0 << retiring.listed(0);
        QTest::newRow("months not a number") << QStringList{"remind", "retirements", "--months", "six"} << 2 << "";
        QTest::newRow("months missing") << QStringList{"remind", "retirements", "--months"} << 2 << "";
        QTest::newRow("unknown list") << QStringList{"remind", "holidays"} << 2 << "";
        QTest::newRow("two lists named") << QStringList{"remind", "birthdays", "contracts"} << 2 << "";
    }

    void prints()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        testdb::TempFile file(reminderRows(QDate::currentDate()) + RetirementFixture(QDate::currentDate()).sql);
        const clirun::Result result = clirun::run(args + QStringList{"--home", file.folder()});
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out, out);
    }

    void contractLawOnAnInstallation()
    {
        const QDate today = QDate::currentDate();
        testdb::TempFile file(contractLawRows(today));
        const clirun::Result result = clirun::run({"remind", "contract-law", "--home", file.folder()});
        if (QDate::currentDate() != today) {
            QSKIP("midnight passed during the test");
        }
        QCOMPARE(result.exitCode, 0);
        QString expected = "劳动合同提醒\n工号\t姓名\t部门\t合同编号\t提醒内容\t日期\n";
        for (const QString& row : contractLawListed(today)) {
            expected += QString(row).replace(u'|', u'\t') + u'\n';
        }
        QCOMPARE(result.out, expected);
        // The plain command prints every list, this one among them.
        const clirun::Result plain = clirun::run({"remind", "--home", file.folder()});
        QVERIFY2(plain.out.contains("\n\n" + expected + "\n即将退休的员工\n"), qPrintable(plain.out));
    }

    void missingDatabase()
    {
        QTemporaryDir empty;
        const clirun::Result result = clirun::run({"remind", "--home", empty.path()});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(!result.err.isEmpty());
    }
};

QTEST_MAIN(TestRemindCli)
#include "test_remindcli.moc"
