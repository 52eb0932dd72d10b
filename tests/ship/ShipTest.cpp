#include "NatsServer.h"
#include "SpoolFolder.h"

#include "../tools/ToolRun.h"

#include <spool/SealedText.h>
#include <tools/ship/Names.h>
#include <tools/ship/Publisher.h>

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <map>
#include <set>
#include <unistd.h>

using namespace zmu_test;
using namespace zmu_tools::ship;
using zmu_tools::Exit;

namespace {

class Ship : public testing::Test {
  protected:
    /// `zmu ship` in this process, until all is shipped.
    ToolRun ship(const NatsServer& server, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> line = {"ship",        m_spool.path(), "--server", server.url(),
                                         "--positions", positions(),    "--once"};
        line.insert(line.end(), more.begin(), more.end());
        return runTool(line);
    }
    std::string positions() const { return narrow(m_kept.path("ship.positions")); }
    static std::string narrow(const std::wstring& path)
    {
        return QString::fromStdWString(path).toStdString();
    }

    SpoolFolder m_spool;
    Folder m_kept;
};

std::vector<std::string> idsOf(const std::vector<StoredMessage>& messages)
{
    std::vector<std::string> ids;
    for (const StoredMessage& message : messages)
        ids.push_back(message.id.substr(message.id.find_last_of('.') + 1));
    return ids;
}

/// What the logs of a folder hold.
QString textOf(const QDir& folder)
{
    QString text;
    for (const QString& name : folder.entryList({"*.html"}, QDir::Files)) {
        // Perhaps in the midst of being begun.
        const QByteArray bytes = readFile(folder.filePath(name).toStdWString());
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                   bytes.size() / 2);
    }
    return text;
}

} // namespace

TEST(ShipNames, AreWordsThatDifferWhereTheNamesDo)
{
    const std::string longName(300, 'a');
    const std::string names[] = {"",
                                 "h7",
                                 "H7",
                                 "h.7",
                                 "h 7",
                                 "h*",
                                 "h>",
                                 "../x",
                                 "h=7",
                                 "h=2e7",
                                 "h\n7",
                                 "h\xC3\xA4",
                                 longName,
                                 longName + "b",
                                 longName.substr(0, 100),
                                 longName.substr(0, 101)};
    std::set<std::string> words;
    for (const std::string& name : names) {
        const std::string word = wordOf(name);
        EXPECT_TRUE(words.insert(word).second) << name;
        EXPECT_TRUE(isSubjectPrefix(word)) << word;
        EXPECT_LE(word.size(), 100U);
    }
    EXPECT_EQ(wordOf("H7.x"), "=487=2ex");
}

TEST(ShipNames, OfSubjectsTellWhatAStreamTakes)
{
    EXPECT_TRUE(takesAllOf("zmu.>", "zmu"));
    EXPECT_TRUE(takesAllOf("zmu.>", "zmu.site3"));
    EXPECT_TRUE(takesAllOf(">", "zmu"));
    EXPECT_TRUE(takesAllOf("zmu.*.*", "zmu.site3"));
    EXPECT_TRUE(takesAllOf("zmu.*", "zmu"));
    EXPECT_FALSE(takesAllOf("zmu", "zmu"));
    EXPECT_FALSE(takesAllOf("zmu.*", "zmu.site3"));
    EXPECT_FALSE(takesAllOf("zmu.site3.>", "zmu"));
    for (const char* const wrong : {"", ".zmu", "zmu.", "zmu..x", "zmu.*", "z mu", "zmu.>"})
        EXPECT_FALSE(isSubjectPrefix(wrong)) << wrong;
}

TEST_F(Ship, TakesNoSecretsFromItsCommandLine)
{
    for (const char* const url : {"nats://ada:secret@localhost", "tls://token@localhost:4222"}) {
        const ToolRun run = runTool({"ship", m_spool.path(), "--server", url});
        EXPECT_EQ(run.exit, Exit::Usage);
        EXPECT_NE(run.errors.find("--user-file"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(runTool({"ship", m_spool.path(), "--server", "localhost"}).exit, Exit::Usage);
    EXPECT_EQ(runTool({"ship", m_spool.path()}).exit, Exit::Usage);
}

TEST_F(Ship, SendsEachLineOnceAndRemovesFilesThatAreDone)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    m_spool.add(11, 1, 600);
    m_spool.add(11, 603, 603); // two were refused
    m_spool.add(12, 1, 3, L"\u201c\u00e4\n\u201d", L"b\nNats-Msg-Id: forged");
    ToolRun run = ship(server, {"--keep"});
    ASSERT_EQ(run.exit, Exit::Good) << run.errors;

    std::vector<StoredMessage> messages = server.messages();
    ASSERT_EQ(messages.size(), 604U);
    std::map<std::string, std::vector<StoredMessage>> bySubject;
    for (const StoredMessage& message : messages)
        bySubject[message.subject].push_back(message);
    const auto& first = bySubject["zmu.=48ost=2e=45xample"];
    ASSERT_EQ(first.size(), 601U);
    for (std::size_t i = 0; i < first.size(); ++i) {
        zmu_spool::SpoolLine line;
        ASSERT_FALSE(readSpoolLine(first[i].text, line));
        EXPECT_EQ(line.sequence, i == 600 ? 603 : i + 1);
        EXPECT_EQ(first[i].after, std::to_string(i));
        EXPECT_EQ(first[i].id, sourceOf(line, first[i].user) + '.' + std::to_string(line.sequence));
        EXPECT_EQ(first[i].user, std::to_string(geteuid()));
        EXPECT_EQ(line.host, "Host.Example");
    }
    EXPECT_EQ(bySubject["zmu.b=0a=4eats-=4dsg-=49d=3a=20forged"].size(), 3U);

    // A shipper that knows nothing of the first, as after the loss of its positions.
    EXPECT_TRUE(QFile::remove(QString::fromStdString(positions())));
    EXPECT_EQ(m_spool.files().size(), 2);
    m_spool.add(12, 4, 5, L"more", L"b\nNats-Msg-Id: forged");
    run = ship(server);
    ASSERT_EQ(run.exit, Exit::Good) << run.errors;
    EXPECT_EQ(server.messages().size(), 606U);
    EXPECT_TRUE(m_spool.files().isEmpty());
}

TEST_F(Ship, WaitsForAServerThatIsAwayAndTellsItOnce)
{
    SKIP_WITHOUT_SERVER();
    NatsServer server;
    const std::string url = server.url();
    server.kill();
    m_spool.add(11, 1, 10);
    QProcess shipper;
    shipper.start(ZMU_TEST_TOOL, {"ship", QString::fromStdString(m_spool.path()), "--server",
                                  QString::fromStdString(url), "--positions",
                                  QString::fromStdString(positions())});
    ASSERT_TRUE(shipper.waitForStarted());
    QByteArray told;
    const auto tells = [&](const char* what) {
        return becomesTrue([&] {
            shipper.waitForReadyRead(10);
            told += shipper.readAllStandardError();
            return told.contains(what);
        });
    };
    ASSERT_TRUE(tells("trying on")) << told.toStdString();
    QThread::sleep(3); // in which it tries more than once
    server.start();
    EXPECT_TRUE(becomesTrue([&] { return server.messages().size() == 10; }));
    ASSERT_TRUE(tells("connected with"));

    server.kill();
    ASSERT_TRUE(tells("the connection is lost")) << told.toStdString();
    m_spool.add(13, 1, 10);
    server.start();
    EXPECT_TRUE(becomesTrue([&] { return server.messages().size() == 20; }));
    EXPECT_TRUE(becomesTrue([&] { return m_spool.files().isEmpty(); }));
    shipper.kill();
    shipper.waitForFinished();
    told += shipper.readAllStandardError();
    EXPECT_EQ(told.count("no server of"), 1) << told.toStdString();
    EXPECT_EQ(told.count("the connection is lost"), 1) << told.toStdString();
}

TEST_F(Ship, CutsADescriptionThatServersDoNotTake)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server("max_payload: 65536\n");
    m_spool.add(11, 1, 1);
    m_spool.add(11, 2, 2, std::wstring(100000, L'x'));
    m_spool.add(11, 3, 3, std::wstring(20000, L'"'));
    m_spool.add(11, 4, 4);
    const ToolRun run = ship(server);
    ASSERT_EQ(run.exit, Exit::Good) << run.errors;
    const std::vector<StoredMessage> messages = server.messages();
    ASSERT_EQ(idsOf(messages), (std::vector<std::string>{"1", "2", "3", "4"}));
    zmu_spool::SpoolLine line;
    ASSERT_FALSE(readSpoolLine(messages[1].text, line));
    EXPECT_NE(line.description.find("more characters were too long for the servers)"),
              std::string::npos);
    EXPECT_EQ(line.description.substr(0, 5000), std::string(5000, 'x'));
    ASSERT_FALSE(readSpoolLine(messages[2].text, line));
    EXPECT_EQ(line.description, std::string(20000, '"') + " 3");
}

TEST_F(Ship, RefusesAStreamThatLosesSomething)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    m_spool.add(11, 1, 1);
    ASSERT_EQ(ship(server, {"--max-age", "2h"}).exit, Exit::Good);
    m_spool.add(12, 1, 1);
    ToolRun run = ship(server, {"--max-age", "90m", "--max-bytes", "1GB"});
    EXPECT_EQ(run.exit, Exit::Good);
    EXPECT_NE(run.errors.find("7200 seconds, not for 5400"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("bytes, not up to 1073741824"), std::string::npos) << run.errors;

    m_spool.add(13, 1, 1);
    struct {
        std::vector<std::string> options;
        const char* told;
    } const cases[] = {
        {{"--max-age", "3h"}, "7200 seconds, not for 10800"},
        {{"--max-age", "2h", "--replicas", "3"}, "kept by 1 servers, not by 3"},
        {{"--max-age", "2h", "--subject", "other"}, "takes nothing of the subject other.>"},
        {{"--max-age", "2h", "--stream", "OTHER"}, "cannot be made"}, // has the same subjects
    };
    for (const auto& each : cases) {
        run = ship(server, each.options);
        EXPECT_EQ(run.exit, Exit::Unreadable);
        EXPECT_NE(run.errors.find(each.told), std::string::npos) << run.errors;
    }
    EXPECT_EQ(server.messages().size(), 2U);
    EXPECT_EQ(m_spool.files().size(), 1);
}

TEST_F(Ship, ObeysTheLimitsOfAStreamThatIsThere)
{
    SKIP_WITHOUT_SERVER();
    const struct {
        std::int64_t ofSubject;
        std::int32_t size;
        const char* told;
    } cases[] = {{10, -1, "max_msgs_per_subject"}, {-1, 65535, "max_msg_size"}, {-1, 70000, ""}};
    m_spool.add(11, 1, 20, std::wstring(100000, L'x'));
    for (const auto& each : cases) {
        const NatsServer server;
        const ServerOptions options = server.options();
        Connection connection(options, "test");
        ASSERT_TRUE(connection.await(std::chrono::seconds(30)));
        const char* subject = "zmu.>";
        jsStreamConfig wanted;
        jsStreamConfig_Init(&wanted);
        wanted.Name = "ZMU";
        wanted.Subjects = &subject;
        wanted.SubjectsLen = 1;
        wanted.Discard = js_DiscardNew;
        wanted.MaxMsgsPerSubject = each.ofSubject;
        wanted.MaxMsgSize = each.size;
        ASSERT_EQ(js_AddStream(nullptr, connection.jetStream(), &wanted, nullptr, nullptr),
                  NATS_OK);
        const ToolRun run = ship(server);
        EXPECT_EQ(run.exit, *each.told ? Exit::Unreadable : Exit::Good) << run.errors;
        EXPECT_NE(run.errors.find(each.told), std::string::npos) << run.errors;
        EXPECT_EQ(server.messages().size(), *each.told ? 0U : 20U);
    }
}

TEST_F(Ship, HasItsRightsFromFiles)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server(R"(authorization { users = [
  { user: ada, password: "rightone" }
  { user: bob, password: b, permissions: { publish: "$JS.>" } }
  { user: host, password: h, permissions: {
      publish: ["zmu.=48ost=2e=45xample", "$JS.API.STREAM.INFO.ZMU"], subscribe: "_INBOX.>" } }
] })");
    m_spool.add(11, 1, 2);
    const auto isTold = [&](const char* secrets, const char* what) {
        const QString file = QString::fromStdWString(m_kept.write("user", secrets));
        return tells({"ship", QString::fromStdString(m_spool.path()), "--server",
                      QString::fromStdString(server.url()), "--user-file", file, "--positions",
                      QString::fromStdString(positions())},
                     what, "wrongone");
    };
    EXPECT_TRUE(isTold("ada\nwrongone\n", "look into the file of --user-file"));
    // May do all but publish lines: the server tells nobody but the library's error function.
    EXPECT_TRUE(isTold("bob\nb\n", "Permissions Violation"));
    EXPECT_EQ(m_spool.files().size(), 1);

    const std::string empty = narrow(m_kept.write("empty", "ada\n"));
    EXPECT_NE(ship(server, {"--user-file", empty}).errors.find("a password in its second"),
              std::string::npos);
    const std::string right = narrow(m_kept.write("user", "ada\nrightone\n"));
    EXPECT_EQ(ship(server, {"--user-file", right}).exit, Exit::Good);
    m_spool.add(12, 1, 1);
    const std::string host = narrow(m_kept.write("user", "host\nh\n"));
    EXPECT_EQ(ship(server, {"--user-file", host}).exit, Exit::Good);
    EXPECT_EQ(server.messages("ada:rightone@").size(), 3U);
}

TEST_F(Ship, NothingIsCollectedTwiceAfterAKillWhateverTheClocksSay)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    const QDir logs(QString::fromStdWString(m_kept.makeFolder("logs")));
    const std::wstring kept = logs.filePath("served.positions").toStdWString();
    const auto positionsAfter = [&](zmu::u64 first, zmu::u64 last) {
        m_spool.add(11, first, last, L"line");
        EXPECT_EQ(ship(server).exit, Exit::Good);
        EXPECT_TRUE(hasSucceeded(
            runProgram(ZMU_TEST_TOOL, {"collect", "--server", QString::fromStdString(server.url()),
                                       "--log-dir", logs.path(), "--once"})));
        return readFile(kept).split('\n');
    };
    QList<QByteArray> positions = positionsAfter(1, 2);
    // Of the second log nothing but its name was saved when it was killed.
    positions[3] = positionsAfter(3, 4)[3];
    positions.resize(positions.size() - 2);
    const std::string text = zmu_spool::sealed(positions.join('\n').toStdString() + '\n');
    QFile file(QString::fromStdWString(kept));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    for (const QString& name : logs.entryList({"*.html"}, QDir::Files)) {
        QFile log(logs.filePath(name));
        ASSERT_TRUE(log.open(QIODevice::ReadWrite));
        EXPECT_TRUE(log.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
    }
    positionsAfter(5, 5);
    for (const char* each : {"line 1", "line 2", "line 3", "line 4", "line 5"})
        EXPECT_EQ(textOf(logs).count(each), 1) << each;
}

TEST_F(Ship, TakesOverFromNobodyWhoWasHeardOfLately)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    m_spool.add(11, 1, 2);
    ASSERT_EQ(ship(server).exit, Exit::Good);
    const auto collect = [&](const char* folder, const QStringList& more) {
        return runProgram(ZMU_TEST_TOOL,
                          QStringList{"collect", "--server", QString::fromStdString(server.url()),
                                      "--log-dir", QString::fromStdWString(m_kept.path(folder)),
                                      "--once"} +
                              more);
    };
    m_kept.makeFolder("one");
    const QDir two(QString::fromStdWString(m_kept.makeFolder("two")));
    EXPECT_TRUE(hasSucceeded(collect("one", {})));
    const QString id = m_kept.read("one/served.positions").split('\n')[1].split(' ')[0];
    EXPECT_EQ(collect("two", {"--take-over", "../one"}).status, int(Exit::Usage));
    const ProcessEnd refused = collect("two", {"--take-over", id});
    EXPECT_EQ(refused.status, int(Exit::Unreadable));
    EXPECT_TRUE(refused.errors.contains("was heard of within the last 20 seconds"));
    EXPECT_TRUE(hasSucceeded(collect("two", {"--take-over", "c0ffee"})));
    EXPECT_FALSE(textOf(two).contains("text 1"));
}

TEST_F(Ship, HostsThatHaveNothingNewHoldNoPlace)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    m_spool.add(11, 1, 2, L"one", L"h7");
    m_spool.add(12, 1, 2, L"two", L"h8");
    ASSERT_EQ(ship(server).exit, Exit::Good);
    server.publish({{"zmu.a", "1", "", "me", "no line"}});
    const QString logs = QString::fromStdWString(m_kept.makeFolder("by-host"));
    QProcess collector;
    collector.start(ZMU_TEST_TOOL,
                    {"collect", "--server", QString::fromStdString(server.url()), "--log-dir", logs,
                     "--by", "host", "--places", "1", "--idle", "1"});
    const auto reach = [&](const char* host, const char* text) {
        return becomesTrue([&] { return textOf(logs + '/' + host).contains(text); });
    };
    EXPECT_TRUE(reach("h8", "two 2"));
    EXPECT_TRUE(reach("h7", "one 2"));
    m_spool.add(13, 1, 1, L"three", L"h8");
    ASSERT_EQ(ship(server).exit, Exit::Good);
    EXPECT_TRUE(reach("h8", "three 1"));
    collector.terminate();
    EXPECT_TRUE(collector.waitForFinished());
    const QString all = textOf(logs + "/a") + textOf(logs + "/h7") + textOf(logs + "/h8");
    for (const char* const each : {"one 1", "one 2", "two 1", "two 2", "three 1", "Left out"})
        EXPECT_EQ(all.count(each), 1) << each;
}

TEST_F(Ship, HostsOfALostCollectorGoToAnother)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    const auto report = [&](zmu::u64 number) {
        m_spool.add(11, number, number, L"one", L"h7");
        m_spool.add(12, number, number, L"two", L"h8");
        ASSERT_EQ(ship(server).exit, Exit::Good);
    };
    const auto start = [&](QProcess& collector, const char* logs, const QStringList& more) {
        collector.start(ZMU_TEST_TOOL,
                        QStringList{"collect", "--server", QString::fromStdString(server.url()),
                                    "--by", "host", "--log-dir",
                                    QString::fromStdWString(m_kept.makeFolder(logs))} +
                            more);
    };
    const auto textOfHost = [&](const char* folder) {
        return textOf(QDir(QString::fromStdWString(m_kept.path(folder))));
    };
    report(1);
    QStringList lost;
    {
        QProcess collector;
        start(collector, "lost", {});
        EXPECT_TRUE(becomesTrue([&] {
            return textOfHost("lost/h7").contains("one 1") &&
                   textOfHost("lost/h8").contains("two 1");
        }));
        collector.terminate();
        EXPECT_TRUE(collector.waitForFinished());
        for (const char* const kept : {"lost/h7/served.positions", "lost/h8/served.positions"})
            lost.append(m_kept.read(kept).split('\n')[1].split(' ')[0]);
    }
    report(2);
    QProcess heir;
    start(heir, "heir", {"--take-over", lost.join(',')});
    EXPECT_TRUE(becomesTrue([&] {
        return textOfHost("heir/h7").contains("one 2") && textOfHost("heir/h8").contains("two 2");
    }));
    heir.terminate();
    EXPECT_TRUE(heir.waitForFinished());
    const QByteArray told = heir.readAllStandardError();
    // In 20 seconds and with pauses between: hardly three times for each of two.
    EXPECT_LT(told.count("was heard of"), 7) << told.toStdString();
    EXPECT_FALSE(textOfHost("heir/h7").contains("one 1")); // it was acknowledged
}

TEST_F(Ship, WhatIsCollectedRunsNothingAndStaysInItsFolder)
{
    SKIP_WITHOUT_SERVER();
    const NatsServer server;
    const std::wstring evil = L"<script>alert(1)</script><img src=x onerror=alert(2)>";
    m_spool.add(11, 1, 2, evil, L"../../evil");
    m_spool.add(12, 1, 2, L"good", L"h7");
    ASSERT_EQ(ship(server).exit, Exit::Good);
    server.publish({{"zmu." + std::string(300, 'a'), "1", "", "me", "no line"}});
    const QString logs = QString::fromStdWString(m_kept.makeFolder("logs"));
    const QString byHost = QString::fromStdWString(m_kept.makeFolder("by-host"));
    const QStringList line = {"collect", "--server", QString::fromStdString(server.url()),
                              "--log-dir"};
    for (int i = 0; i < 2; ++i) // the second finds that all is there
        EXPECT_EQ(runProgram(ZMU_TEST_TOOL, line + QStringList{logs, "--once"}).status,
                  i == 0 ? int(Exit::Findings) : int(Exit::Good));
    EXPECT_EQ(
        runProgram(ZMU_TEST_TOOL, line + QStringList{byHost, "--by", "host", "--once"}).status,
        int(Exit::Usage));
    const QString text = textOf(logs);
    EXPECT_EQ(text.count("good 1"), 1);
    EXPECT_EQ(text.count("&lt;script&gt;alert(1)"), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("<script>alert"));
    EXPECT_FALSE(text.contains("<img src=x"));

    QProcess collector;
    collector.start(ZMU_TEST_TOOL, line + QStringList{byHost, "--by", "host", "--name", "other"});
    EXPECT_TRUE(becomesTrue([&] {
        return textOf(byHost + "/h7").contains("good 2") &&
               textOf(byHost + "/=2e=2e=2f=2e=2e=2fevil").contains("alert(1)");
    }));
    EXPECT_EQ(QDir(byHost).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    collector.terminate();
    EXPECT_TRUE(collector.waitForFinished()); // and its own collectors with it
}
