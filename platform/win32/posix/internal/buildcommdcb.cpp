// What BuildCommDCBA parses: the mode command's syntax, "baud=9600 parity=N data=8
// stop=1 [xon= odsr= octs= dtr= rts= idsr= to=]" or the older
// "9600,n,8,1[,x|p]", optionally after "COMn:".
//
// Parsed by plain scanning, without regular expressions: any input, however
// long, takes one pass and no recursion.
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "buildcommdcb.h"
#include "errors.h"
#include "text.h"

namespace {

constexpr std::string_view Blanks = " \t\n\v\f\r";

std::string_view TrimLeft(std::string_view s) {
  const auto first = s.find_first_not_of(Blanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  return s.substr(0, s.find_last_not_of(Blanks) + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops a leading "com<digits>", its optional ':' and the blanks around them.
std::string_view WithoutPortName(std::string_view text) {
  const std::string_view rest = TrimLeft(text);
  std::size_t end = 3;
  if (rest.substr(0, end) != "com") return text;
  while (end < rest.size() && IsDigit(rest[end])) ++end;
  if (end == 3) return text;
  if (end < rest.size() && rest[end] == ':') ++end;
  return TrimLeft(rest.substr(end));
}

std::optional<DWORD> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return std::nullopt;
  return static_cast<DWORD>(std::stoul(text));
}

// The mode command takes the first two digits of the classic rates.
std::optional<DWORD> Baud(const std::string& text) {
  static const std::pair<const char*, DWORD> abbreviations[] = {{"11", 110},  {"15", 150},  {"30", 300},
                                                                {"60", 600},  {"12", 1200}, {"24", 2400},
                                                                {"48", 4800}, {"96", 9600}, {"19", 19200}};
  for (const auto& [abbr, rate] : abbreviations)
    if (text == abbr) return rate;
  const auto rate = Number(text);
  return rate && *rate > 0 ? rate : std::nullopt;
}

std::optional<BYTE> Parity(const std::string& text) {
  static const std::string letters = "noems";  // NOPARITY .. SPACEPARITY
  if (text.size() != 1 || letters.find(text[0]) == std::string::npos) return std::nullopt;
  return static_cast<BYTE>(letters.find(text[0]));
}

std::optional<BYTE> DataBits(const std::string& text) {
  const auto bits = Number(text);
  return bits && *bits >= 5 && *bits <= 8 ? std::optional<BYTE>(static_cast<BYTE>(*bits)) : std::nullopt;
}

std::optional<BYTE> StopBits(const std::string& text) {
  if (text == "1") return ONESTOPBIT;
  if (text == "1.5") return ONE5STOPBITS;
  if (text == "2") return TWOSTOPBITS;
  return std::nullopt;
}

std::optional<DWORD> OnOff(const std::string& text) {
  if (text == "on") return 1;
  if (text == "off") return 0;
  return std::nullopt;
}

std::optional<DWORD> DtrControl(const std::string& text) {
  if (text == "hs") return DTR_CONTROL_HANDSHAKE;
  return OnOff(text);  // on/off are DTR_CONTROL_ENABLE/DISABLE
}

std::optional<DWORD> RtsControl(const std::string& text) {
  if (text == "tg") return RTS_CONTROL_TOGGLE;
  if (text == "hs") return RTS_CONTROL_HANDSHAKE;
  return OnOff(text);
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// Applies one "key=value"; false for an unknown key or a bad value.
bool ApplySetting(DCB& dcb, const std::string& key, const std::string& value) {
  const auto assign = [](auto& field, auto v) {
    if (v) field = *v;
    return v.has_value();
  };
  // Bit fields cannot be bound to a reference: each is named in its own setter.
  const auto flag = [](auto set, std::optional<DWORD> v) {
    if (v) set(*v);
    return v.has_value();
  };
  if (key == "baud") return assign(dcb.BaudRate, Baud(value));
  if (key == "parity") return assign(dcb.Parity, Parity(value));
  if (key == "data") return assign(dcb.ByteSize, DataBits(value));
  if (key == "stop") return assign(dcb.StopBits, StopBits(value));
  if (key == "xon") return flag([&](DWORD v) { dcb.fOutX = dcb.fInX = v; }, OnOff(value));
  if (key == "odsr") return flag([&](DWORD v) { dcb.fOutxDsrFlow = v; }, OnOff(value));
  if (key == "octs") return flag([&](DWORD v) { dcb.fOutxCtsFlow = v; }, OnOff(value));
  if (key == "idsr") return flag([&](DWORD v) { dcb.fDsrSensitivity = v; }, OnOff(value));
  if (key == "dtr") return flag([&](DWORD v) { dcb.fDtrControl = v; }, DtrControl(value));
  if (key == "rts") return flag([&](DWORD v) { dcb.fRtsControl = v; }, RtsControl(value));
  if (key == "to") return OnOff(value).has_value();  // time-outs are not part of a DCB
  return false;
}

std::optional<Settings> KeyValues(std::string_view text) {
  Settings settings;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) return std::nullopt;
    settings.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  return settings;
}

// "baud,parity,data,stop,handshake": each field may be left empty.
std::optional<Settings> OldForm(std::string_view text) {
  static const char* const keys[] = {"baud", "parity", "data", "stop"};
  std::vector<std::string> fields;
  // As getline splitting: no field after a trailing comma, none for "".
  for (std::size_t start = 0; start < text.size() && fields.size() <= 5;) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    fields.emplace_back(Trim(text.substr(start, comma - start)));
    start = comma + 1;
  }
  if (fields.empty() || fields.size() > 5) return std::nullopt;
  Settings settings;
  for (std::size_t i = 0; i < fields.size() && i < 4; ++i)
    if (!fields[i].empty()) settings.emplace_back(keys[i], fields[i]);
  const std::string handshake = fields.size() == 5 ? fields[4] : "";
  if (handshake == "x") settings.emplace_back("xon", "on");
  if (handshake == "p") settings.insert(settings.end(), {{"octs", "on"}, {"odsr", "on"}, {"dtr", "hs"}, {"rts", "hs"}});
  if (!handshake.empty() && handshake != "x" && handshake != "p") return std::nullopt;
  return settings;
}

bool Names(const Settings& settings, const std::string& key) {
  for (const auto& [k, v] : settings)
    if (k == key) return true;
  return false;
}

// What BuildCommDCB sets whatever the string says; the string may change it.
void SetBuildDefaults(DCB& dcb) {
  dcb.fBinary = 1;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
}

}  // namespace

BOOL BuildDcb(LPCSTR mode, DCB* dcb) {
  if (!mode || !dcb) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string lower = win32text::FoldCase(win32text::Utf8FromAnsi(mode));
  const std::string_view text = WithoutPortName(lower);
  const auto settings = text.find('=') != std::string_view::npos ? KeyValues(text) : OldForm(text);
  DCB result = *dcb;
  SetBuildDefaults(result);
  bool ok = settings.has_value();
  for (std::size_t i = 0; ok && i < settings->size(); ++i)
    ok = ApplySetting(result, (*settings)[i].first, (*settings)[i].second);
  if (!ok) return FailWith(ERROR_INVALID_PARAMETER);
  // As the mode command: 110 baud without a stop setting means 2 stop bits.
  if (result.BaudRate == 110 && Names(*settings, "baud") && !Names(*settings, "stop")) result.StopBits = TWOSTOPBITS;
  *dcb = result;
  return TRUE;
}
