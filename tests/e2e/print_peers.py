"""A CUPS server of the test's own with one cups-pdf printer as its default, on a Unix socket in
the test's folder; Wine prints to it when CUPS_SERVER names that socket. cups-pdf writes each job
as a PDF file into the PDF folder of the user's home (its system settings)."""

import os
import pwd
import shutil
import subprocess
import time
from contextlib import contextmanager
from pathlib import Path

START_TIMEOUT = 15.0
PRINTER = "VantrelPDF"
CUPS_PDF_PPD = Path("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")

CUPSD_CONF = """Listen {socket}
LogLevel warn
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """ServerRoot {root}
RequestRoot {root}/spool
CacheDir {root}/cache
StateDir {root}/state
TempDir {root}/tmp
ErrorLog {root}/error_log
AccessLog {root}/access_log
PageLog {root}/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
"""


def pdf_folder() -> Path:
    return Path(pwd.getpwuid(os.getuid()).pw_dir) / "PDF"


def missing_tools() -> list[str]:
    tools = ["/usr/sbin/cupsd", "lpadmin", "pdftotext", "/usr/lib/cups/backend/cups-pdf"]
    missing = [t for t in tools if shutil.which(t) is None and not Path(t).exists()]
    return missing + ([] if CUPS_PDF_PPD.exists() else [str(CUPS_PDF_PPD)])


@contextmanager
def cups_pdf_printer(folder: Path):
    """Yields the server's socket path while cupsd runs with the PDF printer as its default."""
    root = folder / "cups"
    for sub in ("spool", "cache", "state", "tmp"):
        (root / sub).mkdir(parents=True)
    # The filters run as lp and write their temporary files there.
    os.chmod(root / "tmp", 0o1777)
    for path in [root, *root.parents]:
        if path == Path("/"):
            break
        os.chmod(path, os.stat(path).st_mode | 0o055)
    socket = root / "cups.sock"
    (root / "cupsd.conf").write_text(CUPSD_CONF.format(socket=socket))
    (root / "cups-files.conf").write_text(CUPS_FILES_CONF.format(root=root))
    with open(root / "cupsd.out", "wb") as out:
        cupsd = subprocess.Popen(
            ["/usr/sbin/cupsd", "-f", "-c", str(root / "cupsd.conf"), "-s",
             str(root / "cups-files.conf")], stdin=subprocess.DEVNULL, stdout=out, stderr=out)
    try:
        deadline = time.monotonic() + START_TIMEOUT
        while not socket.exists():
            assert cupsd.poll() is None and time.monotonic() < deadline, \
                (root / "cupsd.out").read_text()
            time.sleep(0.05)
        env = {**os.environ, "CUPS_SERVER": str(socket)}
        for args in (["-p", PRINTER, "-v", "cups-pdf:/", "-P", str(CUPS_PDF_PPD), "-E"],
                     ["-d", PRINTER]):
            subprocess.run(["lpadmin", *args], env=env, check=True, timeout=START_TIMEOUT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        yield socket
    finally:
        cupsd.terminate()
        try:
            cupsd.wait(START_TIMEOUT)
        except subprocess.TimeoutExpired:
            cupsd.kill()
            cupsd.wait(START_TIMEOUT)
