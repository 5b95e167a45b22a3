/*
 * Registers the serial-port commands the movie calls, and keeps the state that ties the port to a
 * movie variable. Each handler fetches the host's SerialComms through the Call, reads its resolved
 * arguments, then either changes the port's settings or calls the port. A settings change reaches
 * an open port only through ApplySettings or Open; the delivery settings are read again on every
 * arrival. Bytes from the port's reader arrive on the main thread in DataAvailable and pass
 * through the framer under the current settings. Each framed piece replaces the data variable's
 * value, and is echoed back when echo is on.
 */
#include "media/serial_commands.h"

#include <windows.h>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"

namespace vantrel {
namespace {

// Windows NT-family systems number their ports up to 256.
constexpr int kLastPortNumber = 256;

// Every handler reaches the serial state through the host's family object, so all of them act on
// the same port and variables.
SerialComms& SerialOf(Call& call) {
  return HostOf(call).Family<SerialComms>();
}

// An unrecognised word gives no value, so the setting keeps what it had; parity "X", for example,
// leaves the previous parity in place.
template <typename Value>
void SetIfKnown(Value& setting, const std::optional<Value>& word) {
  if (word) setting = *word;
}

void ComportOpen(Call& call) {
  SerialComms& serial = SerialOf(call);
  SerialSettings& settings = serial.Port().Settings();
  const int port = call.StrictInt(call.ResolveArg(1));
  const int baudrate = call.StrictInt(call.ResolveArg(2));
  const int byteSize = call.StrictInt(call.ResolveArg(3));
  // All settings are written before Open, so a fresh open uses them; Open on a port already open
  // passes them on through ApplySettings instead.
  settings.port = port;
  settings.baudrate = baudrate;
  settings.byteSize = byteSize;
  SetIfKnown(settings.parity, ParityOfWord(call.ResolveArg(4)));
  SetIfKnown(settings.stopBits, StopBitsOfWord(call.ResolveArg(5)));
  ApplyFlowWord(settings, call.ResolveArg(6));
  const std::string resultVariable = call.NameArg(7);
  // Set before opening, because the reader thread starts inside Open and its first arrival already
  // writes into this variable.
  serial.serialDataVar = call.ResolveArg(8);
  // If the port is already open and refuses the new settings, Open throws but the port stays open,
  // so "true" can be written here; a port that could not be opened gives "false". The failure is
  // then rethrown so the caller still gets the reason.
  try {
    serial.Port().Open();
  } catch (const Failure&) {
    call.SetVariable(resultVariable, serial.Port().IsOpen() ? "true" : "false");
    throw;
  }
  call.SetVariable(resultVariable, "true");
}

void ComportClose(Call& call) {
  SerialOf(call).Close();
}

void ComportSend(Call& call) {
  SerialOf(call).Port().Send(call.ResolveArg(1));
}

// On a closed port ApplySettings does nothing, so the stored control takes effect at the next
// open.
void ComportInitialDtr(Call& call) {
  SerialPort& port = SerialOf(call).Port();
  SetIfKnown(port.Settings().rxDtrControl, DtrControlOfWord(call.ResolveArg(1)));
  port.ApplySettings();
}

void ComportInitialRts(Call& call) {
  SerialPort& port = SerialOf(call).Port();
  SetIfKnown(port.Settings().rxRtsControl, RtsControlOfWord(call.ResolveArg(1)));
  port.ApplySettings();
}

// One handler per EscapeCommFunction code, instantiated in the table below; OpenSession throws
// "Port not open" for a closed port.
template <DWORD kCode>
void ComportEscape(Call& call) {
  SerialOf(call).Port().EscapeFunction(kCode);
}

// The block size is stored even when the switch word is unknown; DataAvailable passes the current
// settings to the framer, so the change applies from the next arrival.
void ComportUseThreshold(Call& call) {
  SerialSettings& settings = SerialOf(call).Port().Settings();
  SetIfKnown(settings.rxThresholdUse, SwitchOfWord(call.ResolveArg(1)));
  settings.rxThresholdAmount = call.StrictInt(call.ResolveArg(2));
}

// As with the threshold, the line end is stored in every case and used from the next arrival.
void ComportUseLineMode(Call& call) {
  SerialSettings& settings = SerialOf(call).Port().Settings();
  SetIfKnown(settings.lineMode, SwitchOfWord(call.ResolveArg(1)));
  settings.lineEnd = call.ResolveArg(2);
}

void ComportEcho(Call& call) {
  SetIfKnown(SerialOf(call).serialEcho, SwitchOfWord(call.ResolveArg(1)));
}

// PresentPorts tries to open each of COM1 to COM256 and also counts those refused as in use.
void ComportGetPorts(Call& call) {
  call.SetVariable(call.NameArg(1), PortListText(SerialPort::PresentPorts(kLastPortNumber)));
}

constexpr char kNone[] = "none";
constexpr char kOpenOnly[] =
    "A closed port fails with \"Port not open\"; the port may refuse the change.";

constexpr CommandEntry kCommands[] = {
    {"comport_open",
     "1: port number; 2: baud rate; 3: data bits (StrictInt); 4: parity \"N\", \"O\", \"E\", "
     "\"M\" or \"S\"; 5: stop bits \"1\", \"1.5\" or \"2\"; 6: flow \"OFF\", \"XONXOFF\" or "
     "\"HARDWARE\" (all resolved); 7: result variable (name); 8: data variable name (resolved)",
     "\"true\" or \"false\"",
     "Sets the port's settings (an unknown word keeps that setting) and opens \\\\.\\COM + port "
     "exclusively; an open port is not reopened but takes the settings. Received data replaces "
     "the data variable's value, piece by piece. A port that cannot be opened writes \"false\" "
     "and fails with \"Cannot open port '\\\\.\\COMn'\". A port that goes away while open (an "
     "adapter pulled) counts as closed from then on: sending fails with \"Port not open\".",
     ComportOpen},
    {"comport_close", kNone, "", "Closes the port and stops its reader; nothing when it is closed.",
     ComportClose},
    {"comport_send", "1: text (resolved)", "",
     "Writes the text's bytes to the port, no line end added. A closed port fails with \"Port "
     "not open\".",
     ComportSend},
    {"comport_initialdtr", "1: \"disable\", \"enable\" or \"handshake\" (resolved)", "",
     "The DTR line's control, given to the port at once when it is open.", ComportInitialDtr},
    {"comport_initialrts", "1: \"disable\", \"enable\", \"handshake\" or \"toggle\" (resolved)", "",
     "The RTS line's control, given to the port at once when it is open.", ComportInitialRts},
    {"comport_setdtr", kNone, "", kOpenOnly, ComportEscape<SETDTR>},
    {"comport_unsetdtr", kNone, "", kOpenOnly, ComportEscape<CLRDTR>},
    {"comport_setrts", kNone, "", kOpenOnly, ComportEscape<SETRTS>},
    {"comport_unsetrts", kNone, "", kOpenOnly, ComportEscape<CLRRTS>},
    {"comport_setxon", kNone, "", kOpenOnly, ComportEscape<SETXON>},
    {"comport_setxoff", kNone, "", kOpenOnly, ComportEscape<SETXOFF>},
    {"comport_setbreak", kNone, "", kOpenOnly, ComportEscape<SETBREAK>},
    {"comport_unsetbreak", kNone, "", kOpenOnly, ComportEscape<CLRBREAK>},
    {"comport_usethreshold", "1: \"true\" or \"false\"; 2: block size (StrictInt) (resolved)", "",
     "Switches delivery in blocks of exactly the block size (at most 8192 bytes; 0 or less: as "
     "it comes) on or off; the block size is set in every case. Line mode wins when both are on.",
     ComportUseThreshold},
    {"comport_uselinemode", "1: \"true\" or \"false\"; 2: line end text (resolved)", "",
     "Switches delivery by line (each line with its line end) on or off; the line end is set in "
     "every case, an empty one delivers as it comes. A line longer than 8192 bytes goes out in "
     "parts.",
     ComportUseLineMode},
    {"comport_echo", "1: \"true\" or \"false\" (resolved)", "",
     "With echo on, every piece received is sent back out of the port unchanged.", ComportEcho},
    {"comport_getports", "1: result variable (name)", "the list, such as COM1,COM3",
     "The ports present (COM1 to COM256 that open or are in use), joined by \",\"; empty when "
     "none.",
     ComportGetPorts},
};

}  // namespace

// Both callbacks capture this and run on the main thread. framer_ is declared before port_, so it
// exists before the reader can call in, and port_ is destroyed first, ending the reader before the
// framer goes.
SerialComms::SerialComms(BridgeHost& host)
    : host_(host),
      port_({[this](std::string_view bytes) { DataAvailable(bytes); },
             [this] { framer_.Clear(); }}) {}

// One arrival can yield zero or more pieces; with two lines in one arrival, the variable ends
// holding the second. A failed echo is swallowed so the remaining pieces are still delivered.
void SerialComms::DataAvailable(std::string_view bytes) {
  for (const std::string& piece : framer_.Feed(bytes, port_.Settings())) {
    host_.SetVariable(serialDataVar, piece);
    if (!serialEcho) continue;
    try {
      port_.Send(piece);
    } catch (const Failure&) {
      // The piece has reached the movie; an echo the port does not take is not repeated.
    }
  }
}

void SerialComms::PortLost() {
  // Bytes of an unfinished line or block that arrived before the port went away still reach
  // the movie.
  std::string rest = framer_.Pending();
  framer_.Clear();
  if (!rest.empty()) host_.SetVariable(serialDataVar, rest);
}

// The framer is cleared after the port closes, so a later open does not start with half a line.
void SerialComms::Close() {
  port_.Close();
  framer_.Clear();
}

void RegisterSerialCommands(CommandTable& table) {
  table.AddFamily("Serial port", kCommands);
}

}  // namespace vantrel
