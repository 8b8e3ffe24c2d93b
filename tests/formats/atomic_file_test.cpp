#include "formats/atomic_file.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

} // namespace

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  std::string path = dir + "/out";
  ASSERT_TRUE(write_file_atomically(path, "old\n"));
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(path, "new contents\n"));
  EXPECT_EQ(contents(path), "new contents\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u); // a replaced file keeps its permissions
}

TEST_F(AtomicFile, WritesThroughASymbolicLinkToTheFileItNames) {
  std::string path = dir + "/target";
  ASSERT_TRUE(write_file_atomically(path, "old\n"));
  ASSERT_EQ(symlink("target", (dir + "/link").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(dir + "/link", "new\n"));
  EXPECT_EQ(contents(path), "new\n");
  struct stat st;
  ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(AtomicFile, RefusesWhatIsNoRegularFileAndMissingDirectories) {
  EXPECT_FALSE(write_file_atomically(dir, "x"));
  EXPECT_FALSE(write_file_atomically(dir + "/no/such/dir", "x"));
  EXPECT_FALSE(write_file_atomically("/dev/null", "x"));
  EXPECT_FALSE(write_file_atomically("", "x"));
  EXPECT_TRUE(entries().empty());
}

// A write that fails halfway (here the file size limit stops it) leaves the
// old file whole and nothing else.
TEST_F(AtomicFile, AFailingWriteLeavesTheOldFileWhole) {
  std::string path = dir + "/out";
  ASSERT_TRUE(write_file_atomically(path, "old\n"));
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = write_file_atomically(path, std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(written);
  EXPECT_EQ(contents(path), "old\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}
