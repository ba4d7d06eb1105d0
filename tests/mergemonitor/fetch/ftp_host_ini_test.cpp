/*
 * Checks that the last FTP host survives a write and read of FtpHost.ini, and that a write leaves
 * the other sections and keys of the file as they were.
 */
#include "mergemonitor/fetch/ftp_host_ini.h"

#include <gtest/gtest.h>

#include "fetch_test_support.h"

namespace orv::merge {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FtpHostIniTest, WritesTheLastHostAndKeepsTheRestOfTheFile) {
  TempDir dir;
  const std::string root = dir.path().string() + "/";
  EXPECT_EQ(ReadFtpHost(root), "");
  ASSERT_TRUE(WriteFtpHost(root, "ftp.example.test").ok());
  EXPECT_EQ(ReadFtpHost(root), "ftp.example.test");
  EXPECT_EQ(ReadFile(dir.path() / "FtpHost.ini"), "[Server]\r\nFTPHOST=ftp.example.test\r\n");

  // The section is found whatever its case, and the FTPHOST key under [Other] must not be taken
  // for it. As [server] has no such key yet, the write adds one at the end of that section, after
  // its blank line and before [Last].
  WriteFile(dir.path() / "FtpHost.ini",
            "[Other]\r\nFTPHOST=not this\r\n[server]\r\nUser=x\r\n\r\n[Last]\r\nA=1\r\n");
  EXPECT_EQ(ReadFtpHost(root), "");
  ASSERT_TRUE(WriteFtpHost(root, "10.0.0.1").ok());
  EXPECT_EQ(ReadFtpHost(root), "10.0.0.1");
  EXPECT_EQ(ReadFile(dir.path() / "FtpHost.ini"),
            "[Other]\r\nFTPHOST=not this\r\n[server]\r\nUser=x\r\n\r\nFTPHOST=10.0.0.1\r\n"
            "[Last]\r\nA=1\r\n");
  ASSERT_TRUE(WriteFtpHost(root, "host2").ok());
  EXPECT_EQ(ReadFtpHost(root), "host2");
  // The folder is not created on demand; the write fails instead.
  EXPECT_EQ(WriteFtpHost(root + "missing/", "h").code(), Code::kIo);
}

}  // namespace
}  // namespace orv::merge
