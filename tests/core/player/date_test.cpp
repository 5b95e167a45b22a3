// The Date class as movies use it. Dates are built from UTC time values so that results do not
// depend on this machine's zone; the local-time cases set a fixed-offset TZ, which the C
// libraries of both platforms honour.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "core/player/engine.h"
#include "trace_recorder.h"
#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Movie;
using testing::TraceRecorder;

// Builds a one-frame movie of the given version, loads it and runs a single Tick, so every action
// runs once; the traced strings come back in the order the movie produced them. The recorder is
// declared before the engine, so it outlives the engine that holds it.
std::vector<std::string> RunMovie(const Actions& actions, int version) {
  TraceRecorder host;
  Engine engine(host);
  engine.Load(Movie(version).Frame(actions).Build());
  engine.Tick();
  return host.traces;
}

// Sets TZ to the zone, or removes it when the zone is null, then calls tzset so that later
// local-time conversions in the C library read the new value. On Windows a null zone becomes "TZ="
// with nothing after the sign.
void SetTimeZone(const char* zone) {
#ifdef _WIN32
  _putenv((std::string("TZ=") + (zone ? zone : "")).c_str());
  _tzset();
#else
  if (zone)
    setenv("TZ", zone, 1);
  else
    unsetenv("TZ");
  // Without tzset the library may keep the zone it read earlier, and local-time results would
  // follow the previous test's zone.
  tzset();
#endif
}

// Sets TZ for one test and puts back what was there.
class ScopedTimeZone {
 public:
  // The old value is read before anything is set. A null zone leaves TZ untouched, but the
  // destructor still writes the saved state back.
  explicit ScopedTimeZone(const char* zone) {
    // The text is copied into saved_ at once, because the pointer from getenv may not survive the
    // later setenv or _putenv.
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    if (zone) SetTimeZone(zone);
  }
  // Runs when the test leaves scope, including after a failed EXPECT or a GTEST_SKIP, so a case's
  // zone never leaks into the next test.
  ~ScopedTimeZone() { SetTimeZone(had_ ? saved_.c_str() : nullptr); }

 private:
  // Tells an unset TZ apart from one that was set to an empty string; only the first is restored
  // by removing the variable.
  bool had_ = false;
  std::string saved_;
};

// target.method(args): "Date" for the class, "d" for the date under test; "new" assigns
// d = new Date(args) and traces d.getTime().
struct Call {
  // Besides "Date" and "d", the value "new" makes Emit rebuild d from args, and method is then
  // ignored.
  const char* target;
  const char* method;
  std::vector<double> args;
};

// Pushes the arguments last to first and then their count, so the first argument lies just under
// the count. For {2026, 11} the stack gets 11, 2026, then 2.
void PushArgs(Actions& a, const std::vector<double>& args) {
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.PushDouble(*it);
  a.PushInt(static_cast<int32_t>(args.size()));
}

// "d" is pushed first so that it lies below the object NewObject leaves, ready for SetVariable;
// nothing is traced and nothing stays on the stack.
void NewDate(Actions& a, const std::vector<double>& args) {
  a.Push("d");
  PushArgs(a, args);
  a.Push("Date").Op(0x40).Op(0x1D);  // NewObject, SetVariable
}

// Each call traces exactly one value, so a case's traces line up one to one with its calls. A
// "new" call replaces d, and later "d" calls act on the new date.
void Emit(Actions& a, const Call& call) {
  // Compares text, not pointers, since target is a C string.
  if (std::string(call.target) == "new") {
    NewDate(a, call.args);
    // The zero is getTime's argument count.
    a.PushInt(0).GetVariable("d").Push("getTime").Op(0x52).Trace();
    return;
  }
  PushArgs(a, call.args);
  a.GetVariable(call.target).Push(call.method).Op(0x52).Trace();  // CallMethod
}

struct DateCase {
  const char* name;
  const char* zone;  // TZ for the case, nullptr: this machine's own (only UTC is read)
  // kNaN makes d an invalid date from the start.
  double initial;    // d = new Date(initial) first
  std::vector<Call> calls;
  // The first construction from initial traces nothing, so this list has one entry per call.
  std::vector<std::string> traces;
};

const double kNaN = std::nan("");

// The cases use zero-based months: {2026, 11, 13} is December 13, and getUTCYear gives 126, which
// is 2026 − 1900. Date.UTC maps the years 0 to 99 onto 1900 to 1999, so (99, 0) gives
// 915148800000, while 100 and −1 stay literal. Setters carry overflow into the next field:
// setUTCMonth(14) on Jan 31 2026 gives March 31 2027. Time values beyond ±8.64e15 turn into NaN.
// POSIX TZ offsets are signed west-positive, so "EST5" gives getTimezoneOffset 300 and "CET-1"
// gives −60.
const DateCase kCases[] = {
    {"utc_getters",
     nullptr,
     1797124584500,
     {{"d", "getUTCFullYear", {}},
      {"d", "getUTCYear", {}},
      {"d", "getUTCMonth", {}},
      {"d", "getUTCDate", {}},
      {"d", "getUTCDay", {}},
      {"d", "getUTCHours", {}},
      {"d", "getUTCMinutes", {}},
      {"d", "getUTCSeconds", {}},
      {"d", "getUTCMilliseconds", {}},
      {"d", "getTime", {}},
      {"d", "valueOf", {}},
      {"Date", "UTC", {2026, 11, 13, 1, 16, 24, 500}}},
     {"2026", "126", "11", "13", "0", "1", "16", "24", "500", "1797124584500", "1797124584500",
      "1797124584500"}},
    {"utc_defaults_and_two_digit_years",
     nullptr,
     0,
     {{"Date", "UTC", {99, 0}},
      {"Date", "UTC", {0, 0}},
      {"Date", "UTC", {100, 0, 1}},
      {"Date", "UTC", {-1, 0}},
      {"Date", "UTC", {1970, 0, 1, 0, 0, 0, 0}},
      {"Date", "UTC", {}}},
     {"915148800000", "-2208988800000", "-59011459200000", "-62198755200000", "0", "NaN"}},
    {"overflowing_utc_setters",
     nullptr,
     1769817600000,  // Sat Jan 31 2026
     {{"d", "setUTCMonth", {14}},
      {"d", "getUTCFullYear", {}},
      {"d", "getUTCMonth", {}},
      {"d", "getUTCDate", {}},
      {"d", "setUTCDate", {0}},
      {"d", "getUTCMonth", {}},
      {"d", "getUTCDate", {}},
      {"d", "setUTCMonth", {-1}},
      {"d", "getUTCFullYear", {}},
      {"d", "getUTCMonth", {}},
      {"d", "setUTCHours", {25}},
      {"d", "getUTCDate", {}},
      {"d", "getUTCHours", {}},
      {"d", "setUTCMinutes", {-1}},
      {"d", "getUTCHours", {}},
      {"d", "getUTCMinutes", {}},
      {"d", "setUTCMilliseconds", {1000}},
      {"d", "getUTCSeconds", {}},
      {"d", "getUTCMilliseconds", {}}},
     {"1806451200000", "2027", "2", "31", "1803772800000", "1", "28", "1798416000000", "2026", "11",
      "1798506000000", "29", "1", "1798505940000", "0", "59", "1798505941000", "1", "0"}},
    {"utc_setters_take_their_extra_arguments",
     nullptr,
     1767225600000,  // Thu Jan 1 2026
     {{"d", "setUTCFullYear", {2000, 1, 29}},
      {"d", "getUTCDay", {}},
      {"d", "setUTCHours", {1, 2, 3, 4}},
      {"d", "setUTCMinutes", {5, 6, 7}},
      {"d", "setUTCSeconds", {8, 9}},
      {"d", "setUTCMonth", {5, 15}},
      {"d", "getUTCDate", {}},
      {"d", "setUTCFullYear", {2001}},
      {"d", "getUTCMonth", {}},
      {"d", "getUTCDate", {}}},
     {"951782400000", "2", "951786123004", "951786306007", "951786308009", "961031108009", "15",
      "992567108009", "5", "15"}},
    {"leap_day_moves_on_in_a_common_year",
     nullptr,
     951782400000,  // Tue Feb 29 2000
     {{"d", "setUTCFullYear", {2001}}, {"d", "getUTCMonth", {}}, {"d", "getUTCDate", {}}},
     {"983404800000", "2", "1"}},
    {"negative_and_extreme_years",
     nullptr,
     -62198755200000,  // Jan 1 of year -1
     {{"d", "getUTCFullYear", {}},
      {"d", "getUTCDay", {}},
      {"d", "setUTCFullYear", {-271821, 3, 20}},
      {"d", "getUTCDay", {}},
      {"d", "setUTCMilliseconds", {-1}},
      {"d", "getUTCFullYear", {}},
      {"Date", "UTC", {275760, 8, 13}},
      {"Date", "UTC", {275760, 8, 13, 0, 0, 0, 1}},
      {"Date", "UTC", {1e12, 0}},
      {"new", "", {8.64e15}},
      {"new", "", {-8.64e15 - 1}}},
     {"-1", "5", "-8.64e+15", "2", "NaN", "NaN", "8.64e+15", "NaN", "NaN", "8.64e+15", "NaN"}},
    {"invalid_dates",
     nullptr,
     kNaN,
     {{"d", "getTime", {}},
      {"d", "getUTCFullYear", {}},
      {"d", "getDay", {}},
      {"d", "getTimezoneOffset", {}},
      {"d", "toString", {}},
      {"d", "setUTCMonth", {3}},
      {"d", "setHours", {3}},
      {"d", "setUTCFullYear", {2000}},
      {"d", "getUTCMonth", {}},
      {"d", "setUTCDate", {INFINITY}},
      {"d", "setTime", {1.7}},
      {"d", "setTime", {8.64e15 + 1}},
      {"d", "setYear", {kNaN}},
      {"new", "", {2000, kNaN}},
      {"new", "", {2000, 0, 1, 1e300}},
      {"Date", "UTC", {2000, 0, 1, 1e300}}},
     {"NaN", "NaN", "NaN", "NaN", "Invalid Date", "NaN", "NaN", "946684800000", "0", "NaN", "1",
      "NaN", "NaN", "NaN", "NaN", "NaN"}},
    {"local_time_east",
     "CET-1",
     1797120984500,  // Sun Dec 13 2026 00:16:24.500 UTC
     {{"d", "getFullYear", {}},
      {"d", "getMonth", {}},
      {"d", "getDate", {}},
      {"d", "getDay", {}},
      {"d", "getHours", {}},
      {"d", "getMinutes", {}},
      {"d", "getSeconds", {}},
      {"d", "getMilliseconds", {}},
      {"d", "getUTCHours", {}},
      {"d", "getTimezoneOffset", {}},
      {"d", "toString", {}}},
     {"2026", "11", "13", "0", "1", "16", "24", "500", "0", "-60",
      "Sun Dec 13 01:16:24 GMT+0100 2026"}},
    {"local_time_west_is_the_day_before",
     "EST5",
     1797120984500,
     {{"d", "getDate", {}},
      {"d", "getDay", {}},
      {"d", "getHours", {}},
      {"d", "getTimezoneOffset", {}},
      {"d", "toString", {}}},
     {"12", "6", "19", "300", "Sat Dec 12 19:16:24 GMT-0500 2026"}},
    {"half_hour_zone",
     "IST-5:30",
     1797120984500,
     {{"d", "getTimezoneOffset", {}}, {"d", "getMinutes", {}}, {"d", "toString", {}}},
     {"-330", "46", "Sun Dec 13 05:46:24 GMT+0530 2026"}},
    {"to_string_pads_time_not_day",
     "UTC0",
     0,
     {{"d", "toString", {}}},
     {"Thu Jan 1 00:00:00 GMT+0000 1970"}},
    {"to_string_of_negative_year",
     "UTC0",
     -62198755200000,
     {{"d", "toString", {}}},
     {"Fri Jan 1 00:00:00 GMT+0000 -1"}},
    {"constructor_reads_local_time",
     "EST5",
     0,
     {{"new", "", {2026, 0}},
      {"new", "", {99, 11, 31, 23, 59, 59, 999}},
      {"new", "", {2026, 14}},
      {"new", "", {-1, 0, 1, 0, 0, 0, 0}},
      {"d", "getFullYear", {}}},
     {"1767243600000", "946702799999", "1803877200000", "-62198737200000", "-1"}},
    {"local_setters",
     "EST5",
     1797120984500,  // Sat Dec 12 2026 19:16:24.500 local
     {{"d", "setHours", {24}},
      {"d", "getDate", {}},
      {"d", "getUTCHours", {}},
      {"d", "setMonth", {14}},
      {"d", "getFullYear", {}},
      {"d", "getMonth", {}},
      {"d", "setDate", {0}},
      {"d", "getDate", {}},
      {"d", "setFullYear", {2000, 1, 29}},
      {"d", "getDay", {}},
      {"d", "setYear", {99}},
      {"d", "getYear", {}},
      {"d", "getMonth", {}},
      {"d", "getDate", {}},
      {"d", "setYear", {2005}},
      {"d", "getFullYear", {}},
      {"d", "setMinutes", {61, 1, 2}},
      {"d", "setSeconds", {-1}},
      {"d", "setMilliseconds", {7}},
      {"d", "getHours", {}},
      {"d", "getMinutes", {}},
      {"d", "getSeconds", {}}},
     {"1797138984500",
      "13",
      "5",
      "1804914984500",
      "2027",
      "2",
      "1803791784500",
      "28",
      "951801384500",
      "2",
      "920265384500",
      "99",
      "2",
      "1",
      "1109654184500",
      "2005",
      "1109656861002",
      "1109656859002",
      "1109656859007",
      "1",
      "0",
      "59"}},
    {"far_years_keep_the_zone",
     "EST5",
     0,
     {{"d", "setUTCFullYear", {-100000, 0, 1}},
      {"d", "getTimezoneOffset", {}},
      {"d", "getFullYear", {}},
      {"d", "getHours", {}},
      {"d", "setUTCFullYear", {200000, 5, 1}},
      {"d", "getTimezoneOffset", {}},
      {"d", "getDate", {}},
      {"d", "getHours", {}}},
     {"-3.2178624192e+15", "300", "-100001", "19", "6.2492363136e+15", "300", "31", "19"}},
};

class DateScript : public ::testing::TestWithParam<DateCase> {};

// Every movie is version 8. The zone is in place before the movie runs, and d always exists before
// the first call.
TEST_P(DateScript, TracesMatch) {
  const DateCase& c = GetParam();
  // A null zone keeps this machine's TZ. Those cases read only UTC fields, or local ones of an
  // invalid date.
  ScopedTimeZone zone(c.zone);
  Actions a;
  NewDate(a, {c.initial});
  for (const Call& call : c.calls) Emit(a, call);
  EXPECT_EQ(RunMovie(a, 8), c.traces);
}

// gtest needs unique parameter names made only of letters, digits and underscores, so each case
// name must follow that rule.
INSTANTIATE_TEST_SUITE_P(Date, DateScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Addition asks a Date for its text first from version 6, for its number before; numeric
// operators always take the number.
struct ConversionCase {
  // Expected traces of d + "", "x" + d, d − −1 and d itself, in that order. The plain subtraction
  // is not traced.
  const char* name;
  // Passed to Movie as the movie's version, which decides how addition converts d.
  int version;
  std::vector<std::string> traces;
};

// From version 6 the two additions use the date's text. Version 5 uses its time value instead,
// giving "0" and "x0". Subtraction gives 1 in every version, and tracing d alone gives its text
// even in version 5.
const ConversionCase kConversionCases[] = {
    {"version5_adds_the_time_value", 5, {"0", "x0", "1", "Thu Jan 1 00:00:00 GMT+0000 1970"}},
    {"version6_adds_the_text",
     6,
     {"Thu Jan 1 00:00:00 GMT+0000 1970", "xThu Jan 1 00:00:00 GMT+0000 1970", "1",
      "Thu Jan 1 00:00:00 GMT+0000 1970"}},
    {"version8_adds_the_text",
     8,
     {"Thu Jan 1 00:00:00 GMT+0000 1970", "xThu Jan 1 00:00:00 GMT+0000 1970", "1",
      "Thu Jan 1 00:00:00 GMT+0000 1970"}},
};

class DateConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DateConversion, AdditionAndSubtraction) {
  // UTC0 fixes the text to the GMT+0000 form written in the cases.
  ScopedTimeZone zone("UTC0");
  Actions a;
  NewDate(a, {0});
  a.GetVariable("d").Push("").Op(0x47).Trace();     // d + ""
  a.Push("x").GetVariable("d").Op(0x47).Trace();    // "x" + d
  // The result is dropped, so the subtraction runs without adding a trace.
  a.PushInt(1).GetVariable("d").Op(0x0B).Op(0x17);  // d - 1, dropped
  // 0 − −1 is 1, because subtraction takes the time value.
  a.GetVariable("d").PushInt(-1).Op(0x0B).Trace();  // d - -1
  a.GetVariable("d").Trace();
  EXPECT_EQ(RunMovie(a, GetParam().version), GetParam().traces);
}

INSTANTIATE_TEST_SUITE_P(Date, DateConversion, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateNow, ConstructorWithoutArgumentsIsNowAndCallGivesText) {
  // Reads the system clock in whole milliseconds since the epoch, the unit getTime uses.
  auto ms = [] {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  };
  Actions a;
  // Zero arguments make the constructor read the current time.
  a.Push("d").PushInt(0).Push("Date").Op(0x40).Op(0x1D);
  a.PushInt(0).GetVariable("d").Push("getTime").Op(0x52).Trace();
  // Calling Date as a function with no arguments is expected to give text, not a Date object.
  a.PushInt(0).Push("Date").Op(0x3D).Trace();  // Date() as a function
  // The two readings bracket the whole run, so the traced time must fall between them.
  double before = ms();
  std::vector<std::string> traces = RunMovie(a, 8);
  double after = ms();
  // ASSERT stops the test here, so traces is never indexed past its end.
  ASSERT_EQ(traces.size(), 2u);
  // Text that is not a number parses as 0, which then fails the lower bound.
  double now = std::strtod(traces[0].c_str(), nullptr);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  // The pattern follows the toString form of the cases: a day of month without a leading zero, a
  // four-digit offset and a four-digit year.
  EXPECT_TRUE(std::regex_match(
      traces[1], std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? "
                            "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] GMT[+-][0-9]{4} [0-9]{4}")))
      << traces[1];
}

// The methods read only Date objects; borrowed by another object they give undefined.
TEST(DateMethods, OnOtherObjectsGiveUndefined) {
  Actions a;
  a.Push("o").PushInt(0).Push("Object").Op(0x40).Op(0x1D);
  // Each method is copied from Date.prototype onto a plain Object and then called on it with the
  // single argument 1.
  for (const char* method : {"getTime", "setUTCMonth", "toString"}) {
    a.GetVariable("o").Push(method);
    a.GetVariable("Date").Push("prototype").Op(0x4E).Push(method).Op(0x4E);
    a.Op(0x4F);  // o[method] = Date.prototype[method]
    // Pushes argument 1 and count 1. setUTCMonth then gets a month, while the other two ignore it;
    // all three give undefined.
    a.PushInt(1).PushInt(1).GetVariable("o").Push(method).Op(0x52).Trace();
  }
  // Builds d = new Date(0) to show that a real Date still counts as an instance of Date and as an
  // object.
  a.Push("d").PushInt(0).PushInt(1).Push("Date").Op(0x40).Op(0x1D);
  a.GetVariable("d").GetVariable("Date").Op(0x54).Trace();  // instanceof
  a.GetVariable("d").Op(0x44).Trace();                      // typeof
  EXPECT_EQ(RunMovie(a, 8),
            (std::vector<std::string>{"undefined", "undefined", "undefined", "true", "object"}));
}

// Converts with the thread-safe variant of localtime under the current TZ. A negative tm_isdst
// means the library cannot tell and counts as no summer time.
bool LibrarySummerTime(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local.tm_isdst > 0;
}

// The zone's rule as the library applies it: summer time from 01:00 UTC on March 29 2026.
bool LibraryFollowsTheRule() {
  // Probes one second before the switch, the switch itself and noon on June 30. All three must
  // agree with the rule, or the library is not applying it.
  return !LibrarySummerTime(1774745999) && LibrarySummerTime(1774746000) &&
         LibrarySummerTime(1782820800);
}

// Summer time follows the C library's rules for the zone; some libraries take only the offset
// from TZ or apply rules of their own, and then there is nothing to check.
TEST(DateSummerTime, GapsMoveForwardAndOffsetsFollowTheRules) {
  // POSIX form: one hour east in winter, with summer time from the last Sunday of March at the
  // default 02:00 to the last Sunday of October at 03:00.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // The probe runs after the zone is set, so it reads the same TZ the engine will use.
  if (!LibraryFollowsTheRule()) GTEST_SKIP() << "the C library does not apply the zone's rule";
  Actions a;
  NewDate(a, {1782820800000});  // noon UTC, June 30 2026
  Emit(a, {"d", "getTimezoneOffset", {}});
  Emit(a, {"d", "toString", {}});
  // The clock jumps from 02:00 to 03:00, so 02:30 is moved forward an hour. The expected
  // 1774747800000 is 01:30 UTC, which reads as 03:30 at +2, so getHours gives 3.
  Emit(a, {"new", "", {2026, 2, 29, 2, 30}});  // 02:30 does not exist that night
  Emit(a, {"d", "getHours", {}});
  // Local midnight at +1 is 23:00 UTC on January 14, which is 1768431600000.
  Emit(a, {"new", "", {2026, 0, 15}});
  Emit(a, {"d", "getTimezoneOffset", {}});
  // Noon at +2 is 10:00 UTC. The expected offset of −120 shows that summer time is applied to 1960
  // too.
  Emit(a, {"new", "", {1960, 6, 1, 12}});  // before 1970: the rules of a year like it
  Emit(a, {"d", "getTimezoneOffset", {}});
  EXPECT_EQ(RunMovie(a, 8),
            (std::vector<std::string>{"-120", "Tue Jun 30 14:00:00 GMT+0200 2026", "1774747800000",
                                      "3", "1768431600000", "-60", "-299858400000", "-120"}));
}

}  // namespace
}  // namespace vantrel::player
