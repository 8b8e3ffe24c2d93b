#include "formats/atomic_file.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class AtomicFile : public testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/atomic_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    for (const std::string& name : entries())
      unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
    return names;
  }

  std::string contents(const std::string& path) const {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::string dir;
};

bool write(const std::string& path, std::string_view bytes) {
  std::string reason;
  return write_file_atomically(path, bytes, reason);
}

} // namespace

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  std::string path = dir + "/out";
  ASSERT_TRUE(write(path, "old\n"));
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(write(path, "new contents\n"));
  EXPECT_EQ(contents(path), "new contents\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u); // a replaced file keeps its permissions
}

TEST_F(AtomicFile, WritesThroughASymbolicLinkToTheFileItNames) {
  std::string path = dir + "/target";
  ASSERT_TRUE(write(path, "old\n"));
  ASSERT_EQ(symlink("target", (dir + "/link").c_str()), 0);
  ASSERT_TRUE(write(dir + "/link", "new\n"));
  EXPECT_EQ(contents(path), "new\n");
  struct stat st;
  ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Each refusal says why, in the system's words where it has them; nothing
// is written.
TEST_F(AtomicFile, RefusesWhatItCannotReplaceWithTheReason) {
  ASSERT_EQ(symlink(".", (dir + "/to_dir").c_str()), 0);
  ASSERT_EQ(symlink("loop_b", (dir + "/loop_a").c_str()), 0);
  ASSERT_EQ(symlink("loop_a", (dir + "/loop_b").c_str()), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir, "Is a directory"},
      {dir + "/to_dir", "Is a directory"},
      {dir + "/loop_a", "Too many levels of symbolic links"},
      {dir + "/no/such/dir", "No such file or directory"},
      {"/dev/null", "not a regular file"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(write_file_atomically(c.path, "x", reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"loop_a", "loop_b", "to_dir"}));
}

TEST_F(AtomicFile, ADanglingLinkCreatesTheFileItNames) {
  ASSERT_EQ(symlink("named", (dir + "/link").c_str()), 0);
  ASSERT_TRUE(write(dir + "/link", "new\n"));
  EXPECT_EQ(contents(dir + "/named"), "new\n");
  struct stat st;
  ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A temporary file whose writer is gone is what a crash left: the next write
// to the same target removes it. One of a running writer, or of another
// target, stays.
TEST_F(AtomicFile, AWriteRemovesTheTemporaryFilesOfWritersThatAreGone) {
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::string stale = "out.boolcalc-" + std::to_string(gone) + ".a1B2c3";
  std::string running = "out.boolcalc-" + std::to_string(getpid()) + ".d4E5f6";
  std::string other = "other.boolcalc-" + std::to_string(gone) + ".g7H8i9";
  for (const std::string& name : {stale, running, other})
    std::ofstream(dir + "/" + name) << "partial";
  ASSERT_TRUE(write(dir + "/out", "new\n"));
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {other, "out", running};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

// Only where the process may give them: as root, the test gives the file to
// another user first.
TEST_F(AtomicFile, AReplacedFileKeepsItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  std::string path = dir + "/out";
  ASSERT_TRUE(write(path, "old\n"));
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  ASSERT_TRUE(write(path, "new\n"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(contents(path), "new\n");
}

// A user's own file without write permission is refused as an in-place write
// would be, though the directory would let it be replaced. Root may write any
// file, so a child process gives up root for another user where it can.
TEST_F(AtomicFile, AFileTheUserMayNotWriteIsRefused) {
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string path = dir + "/out";
    std::string reason;
    if (!write_file_atomically(path, "old\n", reason) || chmod(path.c_str(), 0444) != 0) _exit(3);
    bool refused = !write_file_atomically(path, "new\n", reason);
    _exit(refused && reason == "Permission denied" ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not switch to another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(dir + "/out"), "old\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}

// A write that fails halfway (here the file size limit stops it) leaves the
// old file whole and nothing else.
TEST_F(AtomicFile, AFailingWriteLeavesTheOldFileWhole) {
  std::string path = dir + "/out";
  ASSERT_TRUE(write(path, "old\n"));
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = write(path, std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(written);
  EXPECT_EQ(contents(path), "old\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}
