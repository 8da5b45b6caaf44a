// telcsv sync with the real peers: a private Radicale server on a loopback port, and two machines
// (two folders, each with its TEL.DAT and a vdir) that vdirsyncer keeps in step with it. A
// directory reaches the other machine whole; changes of either side reach the other; a card made
// on the server keeps what the directory cannot hold; a conflict keeps both versions; a sync
// killed before any of its writes is finished by the next. A teledit running on the directory
// stops the sync.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "tests/tools/telcsv/telcsv_rig.h"

extern char** environ;

namespace telcsv::test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A port of the loopback address that nothing listens on now.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0
               ? ntohs(a.sin_port)
               : 0;
  close(s);
  return port;
}

bool accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The cards' contents without their UIDs, sorted: two folders hold the same cards when these agree.
std::vector<std::string> cards_without_uids(const fs::path& vdir) {
  std::vector<std::string> cards;
  for (const auto& f : fs::directory_iterator(vdir)) {
    std::string text = read_file(f.path()), kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.starts_with("UID:")) kept += line + "\n";
    cards.push_back(f.path().filename().string().starts_with(".") ? "temporary " + f.path().filename().string() : kept);
  }
  std::sort(cards.begin(), cards.end());
  return cards;
}

class CardDav : public ::testing::Test {
 protected:
  struct Run {
    std::string out;  // standard output and error
    int status;
  };

  void SetUp() override {
    if (!installed("radicale") || !installed("vdirsyncer"))
      GTEST_SKIP() << "radicale and vdirsyncer are not installed (./suite test installs them)";
    // The address book exists from the start, in Radicale's own folder layout.
    fs::create_directories(root() / "server/collections/collection-root/office/book");
    write_file(root() / "server/collections/collection-root/office/book/.Radicale.props",
               "{\"tag\": \"VADDRESSBOOK\"}");
    // A port found free may be taken before the server binds it: then another.
    for (int attempt = 0; attempt < 3 && !server_started(); ++attempt) stop_server();
    ASSERT_TRUE(accepts(port_)) << read_file(root() / "server/log");
    for (const char* m : {"a", "b"}) {
      fs::create_directories(root() / m / "vdir");
      fs::create_directories(root() / m / "status");
      const std::string local = (root() / m / "vdir").string(), status = (root() / m / "status").string();
      write_file(root() / m / "vdirsyncer.conf",
                 "[general]\nstatus_path = \"" + status + "/\"\n\n"
                 "[pair book]\na = \"local\"\nb = \"server\"\ncollections = null\n\n"
                 "[storage local]\ntype = \"filesystem\"\npath = \"" + local + "/\"\nfileext = \".vcf\"\n\n"
                 "[storage server]\ntype = \"carddav\"\nurl = \"" + url() + "\"\n"
                 "username = \"office\"\npassword = \"unused\"\n");
      ASSERT_EQ(run(m, "vdirsyncer -c vdirsyncer.conf discover </dev/null").status, 0);
    }
  }
  void TearDown() override { stop_server(); }

  // Radicale on a free loopback port with no login (only "office" may use its own address book),
  // its output in the server's folder; true once it answers.
  bool server_started() {
    port_ = free_port();
    const std::string collections = (root() / "server/collections").string();
    write_file(root() / "server/config",
               "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                   "\n[auth]\ntype = none\n[rights]\ntype = owner_only\n" "[storage]\nfilesystem_folder = " +
                   collections + "\n[logging]\nlevel = warning\n");
    std::string config = (root() / "server/config").string(), log = (root() / "server/log").string();
    const char* argv[] = {"radicale", "--config", config.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    bool spawned = posix_spawnp(&server_, "radicale", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) server_ = -1;
    for (int i = 0; spawned && i < 200 && !accepts(port_); ++i) {
      if (waitpid(server_, nullptr, WNOHANG) == server_) {  // it ended: the port was taken
        server_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return spawned && accepts(port_);
  }
  void stop_server() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }

  fs::path root() const { return folder_.root(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/office/book/"; }
  Run run(const std::string& machine, const std::string& command) const {
    test_support::CommandOutput r = test_support::run_command(
        "cd '" + (root() / machine).string() + "' || exit 99; TELCSV='" TELCSV_PROGRAM "'; (" + command + ") 2>&1");
    return {r.out, r.status};
  }
  Run sync(const std::string& machine) const { return run(machine, "$TELCSV sync vdir"); }
  void vdirsyncer(const std::string& machine) const {
    Run r = run(machine, "vdirsyncer -c vdirsyncer.conf sync");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // One machine's changes to the other: sync, vdirsyncer on both, sync.
  void carry(const std::string& from, const std::string& to) const {
    Run r = sync(from);
    ASSERT_EQ(r.status, 0) << r.out;
    vdirsyncer(from);
    vdirsyncer(to);
    r = sync(to);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::string directory(const std::string& machine) const { return read_file(root() / machine / "TEL.DAT"); }
  std::string csv(const std::string& machine) const { return run(machine, "$TELCSV export - 2>/dev/null").out; }
  // The directory changed as teledit or an import changes it: through its CSV, with `edit`.
  void edit(const std::string& machine, const std::function<void(std::string&)>& change) const {
    std::string text = csv(machine);
    change(text);
    write_file(root() / machine / "EDIT.CSV", text);
    Run r = run(machine, "$TELCSV import EDIT.CSV && rm EDIT.CSV");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  static void replace(std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << "\nin\n" << text;
    text.replace(at, from.size(), to);
  }
  // A card put on the server as a phone or a mail program does it.
  void put_on_server(const std::string& name, const std::string& card) const {
    write_file(root() / "PUT.VCF", card);
    Run r = run("", "python3 -c 'import sys, urllib.request as u, base64; "
                    "rq = u.Request(sys.argv[1], data=open(sys.argv[2], \"rb\").read(), method=\"PUT\", "
                    "headers={\"Content-Type\": \"text/vcard\", \"Authorization\": \"Basic \" + "
                    "base64.b64encode(b\"office:unused\").decode()}); u.urlopen(rq)' " +
                    url() + name + " PUT.VCF");
    ASSERT_EQ(r.status, 0) << r.out;
  }

  test_support::TestFolder folder_{"telcsv-carddav"};
  int port_ = 0;
  pid_t server_ = -1;
};

TEST_F(CardDav, ADirectoryReachesTheOtherMachineWhole) {
  fs::copy_file(TEL_SAMPLE, root() / "a/TEL.DAT");
  edit("a", [](std::string& t) { t += "SMYTHE,Q,,,no number yet\r\nSMYTHE,R,,,\r\n"; });
  Run r = sync("a");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Synced TEL.DAT with vdir: 30 cards written, 0 deleted; 0 entries added, 0 changed, 0 deleted.\n");
  vdirsyncer("a");
  vdirsyncer("b");
  r = sync("b");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Synced TEL.DAT with vdir: 0 cards written, 0 deleted; 30 entries added, 0 changed, 0 deleted.\n");
  EXPECT_EQ(directory("b"), directory("a"));
  // In step: nothing more to do on either side.
  for (const char* m : {"a", "b"})
    EXPECT_EQ(sync(m).out,
              "Synced TEL.DAT with vdir: 0 cards written, 0 deleted; 0 entries added, 0 changed, 0 deleted.\n");
}

TEST_F(CardDav, ChangesOfEitherMachineReachTheOther) {
  fs::copy_file(TEL_SAMPLE, root() / "a/TEL.DAT");
  carry("a", "b");
  const std::string sample = csv("a");
  std::size_t third = sample.find('\n', sample.find('\n', sample.find('\n') + 1) + 1) + 1;
  const std::string deleted = sample.substr(third, sample.find('\n', third) + 1 - third);
  edit("a", [&](std::string& t) {
    t += "ADAMS,Q,555-7777,,new on A\r\n";
    replace(t, "GARCIA,AL,1(212)555-0147,,", "GARCIA,AL,1(212)555-0199,,moved");
    replace(t, deleted, "");
  });
  carry("a", "b");
  EXPECT_EQ(directory("b"), directory("a"));
  EXPECT_NE(csv("b").find("GARCIA,AL,1(212)555-0199,,moved"), std::string::npos);
  EXPECT_EQ(csv("b").find(deleted), std::string::npos);

  edit("b", [&](std::string& t) {
    t += "BOYD,,4470,,new on B\r\n";
    replace(t, "1(212)555-0199,,moved", "1(212)555-0100,,back");
    replace(t, "ADAMS,Q,555-7777,,new on A\r\n", "");
  });
  carry("b", "a");
  EXPECT_EQ(directory("a"), directory("b"));
  EXPECT_NE(csv("a").find("BOYD,,4470,,new on B"), std::string::npos);
  EXPECT_EQ(csv("a").find("ADAMS"), std::string::npos);
}

TEST_F(CardDav, ACardFromTheServerKeepsWhatTheDirectoryCannotHold) {
  fs::copy_file(TEL_SAMPLE, root() / "a/TEL.DAT");
  carry("a", "b");
  put_on_server("dunn.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:dunn-from-a-phone\r\nN:Dunn;Cara;;;\r\n"
                            "FN:Cara Dunn\r\nTEL;TYPE=cell:555-0100\r\nTEL;TYPE=home:+44 20 7946 0958\r\n"
                            "EMAIL;TYPE=work:cara.dunn@example.org\r\nEND:VCARD\r\n");
  for (const char* m : {"a", "b"}) {
    vdirsyncer(m);
    Run r = sync(m);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(csv(m).find("DUNN,C,555-0100,,\r\n"), std::string::npos) << m;
  }
  edit("a", [](std::string& t) { replace(t, "DUNN,C,555-0100,,", "DUNN,C,555-0123,,"); });
  carry("a", "b");
  std::string card = run("", "python3 -c 'import sys, urllib.request as u, base64; "
                             "rq = u.Request(sys.argv[1], headers={\"Authorization\": \"Basic \" + "
                             "base64.b64encode(b\"office:unused\").decode()}); "
                             "sys.stdout.write(u.urlopen(rq).read().decode())' " + url() + "dunn.vcf").out;
  for (const char* line : {"UID:dunn-from-a-phone\r\n", "N:Dunn;Cara;;;\r\n", "TEL;TYPE=cell:555-0123\r\n",
                           "TEL;TYPE=home:+44 20 7946 0958\r\n", "EMAIL;TYPE=work:cara.dunn@example.org\r\n"})
    EXPECT_NE(card.find(line), std::string::npos) << line << "\nin\n" << card;
  EXPECT_NE(csv("b").find("DUNN,C,555-0123,,\r\n"), std::string::npos);
  if (installed("khard")) {
    write_file(root() / "b/khard.conf", "[addressbooks]\n[[office]]\npath = " + (root() / "b/vdir").string() +
                                            "\n[general]\neditor = /bin/true\nmerge_editor = /bin/true\n");
    EXPECT_NE(run("b", "khard -c khard.conf email Dunn").out.find("cara.dunn@example.org"), std::string::npos);
  }
}

TEST_F(CardDav, AnEntryChangedOnBothMachinesKeepsBothVersions) {
  fs::copy_file(TEL_SAMPLE, root() / "a/TEL.DAT");
  carry("a", "b");
  edit("a", [](std::string& t) { replace(t, "GARCIA,AL,1(212)555-0147,,", "GARCIA,AL,1(212)555-0111,,A's"); });
  edit("b", [](std::string& t) { replace(t, "GARCIA,AL,1(212)555-0147,,", "GARCIA,AL,1(212)555-0122,,B's"); });
  ASSERT_EQ(sync("a").status, 0);
  vdirsyncer("a");
  vdirsyncer("b");
  Run r = sync("b");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("conflict: GARCIA, AL (card "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; 1 conflict."), std::string::npos) << r.out;
  std::string b = csv("b");
  EXPECT_NE(b.find("GARCIA,AL,1(212)555-0111,,A's"), std::string::npos) << b;
  EXPECT_NE(b.find("GARCIA,AL,1(212)555-0122,,B's"), std::string::npos) << b;
  // The server's card is still A's version; B's goes to a card of its own at the next sync.
  for (const std::string& card : cards_without_uids(root() / "b/vdir"))
    if (card.find("GARCIA") != std::string::npos) EXPECT_NE(card.find("555-0111"), std::string::npos) << card;
  vdirsyncer("b");
  vdirsyncer("a");
  EXPECT_EQ(sync("a").status, 0);
  EXPECT_EQ(csv("a").find("B's"), std::string::npos);
  carry("b", "a");
  // Both versions on both machines; entries of one name and initials stand in the order each
  // machine took them in.
  auto sorted_lines = [this](const std::string& m) {
    std::vector<std::string> lines;
    std::istringstream text(csv(m));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> a = sorted_lines("a");
  EXPECT_EQ(a, sorted_lines("b"));
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& l) { return l.starts_with("GARCIA,AL,"); }), 2);
}

// The steps at which a sync changes something on the disk (a rename or a deletion), each with
// the system call and how many of that call came before it in the run.
std::vector<std::pair<std::string, int>> write_steps(const std::string& strace_log) {
  std::vector<std::pair<std::string, int>> steps;
  std::map<std::string, int> seen;
  std::istringstream lines(strace_log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t name = line.find(' ') + 1, open = line.find('(');
    if (name == 0 || open == std::string::npos || open < name) continue;
    std::string call = line.substr(name, open - name);
    steps.emplace_back(call, ++seen[call]);
  }
  return steps;
}

TEST_F(CardDav, ASyncKilledAtAnyStepIsFinishedByTheNext) {
  if (!installed("strace")) GTEST_SKIP() << "strace is not installed (./suite test installs it)";
  fs::copy_file(TEL_SAMPLE, root() / "a/TEL.DAT");
  carry("a", "b");
  // Work for every kind of write: cards to write and delete, entries to add, change and delete.
  edit("a", [](std::string& t) {
    t += "ADAMS,Q,555-7777,,\r\nAKERS,,4401,,\r\n";
    replace(t, "GARCIA,AL,1(212)555-0147,,", "GARCIA,AL,1(212)555-0199,,");
  });
  std::string victim;
  for (const auto& f : fs::directory_iterator(root() / "a/vdir")) {
    std::string text = read_file(f.path());
    if (victim.empty() && text.find("JONES") != std::string::npos) victim = f.path().filename().string();
  }
  fs::remove(root() / "a/vdir" / victim);
  write_file(
      root() / "a/vdir/from-a-phone.vcf",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:from-a-phone\r\nFN:Ed Ott\r\n" "TEL:4475\r\nEMAIL:ed@example.org\r\nEND:VCARD\r\n");
  const fs::path start = root() / "start";
  fs::copy(root() / "a", start, fs::copy_options::recursive);
  auto restore = [&] {
    fs::remove_all(root() / "a");
    fs::copy(start, root() / "a", fs::copy_options::recursive);
  };
  const char* calls = "rename,renameat,renameat2,link,linkat,unlink,unlinkat";
  Run whole = run("a", std::string("strace -f -qq -o ../strace.log -e trace=") + calls + " $TELCSV sync vdir");
  ASSERT_EQ(whole.status, 0) << whole.out;
  const std::string done_directory = directory("a");
  const std::vector<std::string> done_cards = cards_without_uids(root() / "a/vdir");
  std::vector<std::pair<std::string, int>> steps = write_steps(read_file(root() / "strace.log"));
  ASSERT_GE(steps.size(), 6u) << read_file(root() / "strace.log");
  for (const auto& [call, nth] : steps) {
    SCOPED_TRACE("killed at " + call + " number " + std::to_string(nth));
    restore();
    Run killed = run("a", std::string("strace -f -qq -o /dev/null -e trace=") + calls + " -e inject=" + call +
                              ":signal=KILL:when=" + std::to_string(nth) + " $TELCSV sync vdir");
    EXPECT_NE(killed.status, 0) << killed.out;
    Run next = sync("a");
    EXPECT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(directory("a"), done_directory);
    EXPECT_EQ(cards_without_uids(root() / "a/vdir"), done_cards);
    EXPECT_EQ(sync("a").out,
              "Synced TEL.DAT with vdir: 0 cards written, 0 deleted; 0 entries added, 0 changed, 0 deleted.\n");
  }
}

TEST(CardDavEditor, ASyncWaitsWhileTeleditHasTheDirectoryOpen) {
  test_support::TestFolder folder("telcsv-editor");
  fs::path dir = folder.root();
  fs::create_directory(dir / "vdir");
  fs::copy_file(TEL_SAMPLE, dir / "TEL.DAT");
  // A process of this user named teledit whose current folder is the directory's.
  fs::copy_file("/bin/sleep", dir / "teledit");
  std::string command = "cd '" + dir.string() +
                        "' && { ./teledit 30 >/dev/null 2>&1 & echo $! > editor.pid; } && sleep 0.2 && '" +
                        TELCSV_PROGRAM + "' sync vdir 2>&1";
  test_support::CommandOutput r = test_support::run_command(command);
  pid_t editor = std::stoi(read_file(dir / "editor.pid"));
  kill(editor, SIGTERM);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "teledit (process " + std::to_string(editor) +
                       ") has this folder's TEL.DAT open: end it first. Nothing synced.\n");
  EXPECT_TRUE(fs::is_empty(dir / "vdir"));
  EXPECT_FALSE(fs::exists(dir / "TEL.SYN"));
}

}  // namespace
}  // namespace telcsv::test
