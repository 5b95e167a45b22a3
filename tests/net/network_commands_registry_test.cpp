/*
 * Guards the command table against losing network commands. Each name given for UDP, HTTP client,
 * FTP, TFTP, file server and mail work must be found by AllCommands().Find, and TableProblems must
 * report nothing for the whole table. Names are looked up without the "vantrel." prefix that the
 * bridge tests put on commands. Where one action has two spellings, such as ftpmakedir and
 * ftp_makedir, both are listed, so each must have an entry of its own.
 */
#include <gtest/gtest.h>

#include "shell/command_registry.h"

namespace vantrel {
namespace {

// Covers the socket, connection check, IP address and HTTP client commands.
TEST(NetworkCommands, EveryUdpAndHttpClientCommandIsInTheTable) {
  for (const char* name :
       {"socketsend", "socketlistenon", "socketlistenoff", "checkconnection", "checkconnection_adv",
        "checkconnection_ping", "getipaddress", "httpget", "httpget_adv", "httpget_adv2",
        "http2_setproxy", "http2_proxyget", "http_open", "http_getfile", "http_getstr",
        "http_abort", "http_progress", "http_close", "geturl"}) {
    // EXPECT rather than ASSERT lets the loop go on, and streaming the name makes each missing
    // entry its own failure message, so a single run lists every gap.
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
  // TableProblems runs over the whole table, not only over the names above; the test expects it to
  // report nothing for any entry.
  EXPECT_TRUE(TableProblems(AllCommands()).empty());
}

// Covers the FTP, file server, TFTP and mail commands, both the single-call forms and the ftp_
// forms, in one list.
TEST(NetworkCommands, EveryFtpTftpAndMailCommandIsInTheTable) {
  for (const char* name : {"sendftpfile",
                           "makeftpfolder",
                           "ftpmakedir",
                           "ftpremovedir",
                           "ftpdeletefile",
                           "ftprenamefile",
                           "ftpfilesize",
                           "ftpgetfilelist",
                           "ftpsetpassive",
                           "ftpunsetpassive",
                           "ftpget",
                           "ftp_connect",
                           "ftp_login",
                           "ftp_account",
                           "ftp_close",
                           "ftp_abort",
                           "ftp_port",
                           "ftp_timeout",
                           "ftp_passive",
                           "ftp_transfermode",
                           "ftp_async",
                           "ftp_noop",
                           "ftp_initialdir",
                           "ftp_setservertype",
                           "ftp_setproxy",
                           "ftp_setlogger",
                           "ftp_getloggerdata",
                           "ftp_isconnected",
                           "ftp_isbusy",
                           "ftp_success",
                           "ftp_supportsresume",
                           "ftp_lastreply",
                           "ftp_getdir",
                           "ftp_bytestransfered",
                           "ftp_transfertime",
                           "ftp_resumeposition",
                           "ftp_error",
                           "ftp_refresh",
                           "ftp_getfilelist",
                           "ftp_getdirlist",
                           "ftp_getfilelist_det",
                           "ftp_getdirlist_det",
                           "ftp_getfilesize",
                           "ftp_getfiledatetime",
                           "ftp_getfileattribs",
                           "ftp_getdirdatetime",
                           "ftp_getdirattribs",
                           "ftp_fileexists",
                           "ftp_direxists",
                           "ftp_chdir",
                           "ftp_makedir",
                           "ftp_deletedir",
                           "ftp_deletefile",
                           "ftp_renamefile",
                           "ftp_movefile",
                           "ftp_getfile",
                           "ftp_sendfile",
                           "ftp_sendcommand",
                           "ftp_transferfile",
                           "ftp_mcreatedir",
                           "ftp_mdeletedir",
                           "ftp_mdeletefile",
                           "ftp_mrenamefile",
                           "ftp_mmovefile",
                           "ftp_mgetfile",
                           "ftp_msendfile",
                           "ftp_mtransferfile",
                           "startfileserver",
                           "stopfileserver",
                           "getfile",
                           "sendfile",
                           "tftp_getfilesize",
                           "tftp_getprogress",
                           "tftp_buffer",
                           "tftp_timeout",
                           "tftp_blocksize",
                           "tftp_transfermode",
                           "tftp_abort",
                           "sendmail_clientside",
                           "sendmail",
                           "sendmail_adv",
                           "sendmail_adv_noauth"}) {
    // Find returns nullptr for a name the table lacks; the streamed name says which one failed.
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
  // Repeated here so that this test also fails on its own when the table has a problem, whichever
  // test runs.
  EXPECT_TRUE(TableProblems(AllCommands()).empty());
}

}  // namespace
}  // namespace vantrel
