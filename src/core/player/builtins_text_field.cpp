// TextField, TextFormat and MovieClip.createTextField.
#include <cmath>

#include "core/player/text_field.h"
#include "core/player/vm.h"
#include "core/render/html_text.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

using render::CharFormat;
using render::TextAlign;

// Positions and sizes are stored in twips: 100 pixels is stored as 2000, and a layout 2010 twips
// wide is reported as round(100.5) = 101 pixels.
constexpr double kTwipsPerPixel = 20;
// createTextField returns the new clip only when vm.version is at least this. Below it, the field
// is still made but undefined is returned.
constexpr int kFirstVersionReturningField = 8;

// Gives null for non-objects, for objects without a clip and for clips without a text field. Every
// accessor below then returns undefined instead of touching state.
TextFieldState* FieldOf(const Value& self) {
  if (!self.IsObject() || !self.object->clip) return nullptr;
  return self.object->clip->textField.get();
}

render::DeviceFonts* Fonts(Vm& vm) {
  return vm.deviceFonts.get();
}

// Every change that may move a glyph or resize the field.
void Changed(Vm& vm, TextFieldState& field) {
  // Text, format and layout-flag changes come through here. The colour setters only bump version,
  // since a colour moves no glyph.
  ++field.version;
  ApplyAutoSize(field, Fonts(vm));
}

// Uses the same device fonts as ApplyAutoSize, so the scroll and size getters measure what auto
// size measured.
const render::TextLayout& Layout(Vm& vm, TextFieldState& field) {
  return *FieldLayout(field, Fonts(vm));
}

Value Str(Vm& vm, std::string text) {
  return Value::Str(vm.CheckedString(std::move(text)));
}

// The value is cut to 32 bits, then to its low 24 bits: -1 becomes 0xFFFFFF and 0x1FF0000 becomes
// 0xFF0000.
uint32_t Rgb(Vm& vm, const Value& value) {
  return static_cast<uint32_t>(ToInt32(vm.ToNumber(value))) & 0xFFFFFFu;
}

// Numbers that are not finite leave a property as it is.
bool Finite(Vm& vm, const Value& value, double& number) {
  // number is written even when false is returned. Null and undefined count as not finite, so
  // setMaxChars(null) stores 0, while the scroll setters return early and keep their value.
  number = vm.ToNumber(value);
  return !value.IsNullish() && std::isfinite(number);
}

// Any alignment other than Right, Center and Justify reads back as "left".
const char* AlignName(TextAlign align) {
  switch (align) {
    case TextAlign::Right:
      return "right";
    case TextAlign::Center:
      return "center";
    case TextAlign::Justify:
      return "justify";
    default:
      return "left";
  }
}

// The name is matched without regard to case. An unknown name gives nullopt, which FormatChange
// treats as leaving the alignment unchanged.
std::optional<TextAlign> AlignNamed(std::string_view name) {
  if (AsciiEqualNoCase(name, "left")) return TextAlign::Left;
  if (AsciiEqualNoCase(name, "right")) return TextAlign::Right;
  if (AsciiEqualNoCase(name, "center")) return TextAlign::Center;
  if (AsciiEqualNoCase(name, "justify")) return TextAlign::Justify;
  return std::nullopt;
}

// TextFormat objects: every property a plain value, null when the format leaves it open.
constexpr const char* kFormatNames[] = {
    "font",  "size",       "color",       "bold",   "italic",  "underline",   "url",   "target",
    "align", "leftMargin", "rightMargin", "indent", "leading", "blockIndent", "bullet"};

// Gives the same starting state as the TextFormat constructor: all fifteen properties are null, so
// each one means "leave as is".
Object* NewTextFormat(Vm& vm) {
  Object* format = vm.NewObject(vm.textFormatProto);
  for (const char* name : kFormatNames) vm.PutProperty(format, name, Value::Null());
  return format;
}

// Every property is filled from a complete format, so the result has no nulls. The colour drops
// its top byte, so 0xFF336699 reads back as 0x336699.
Object* FormatObject(Vm& vm, const CharFormat& f) {
  Object* format = NewTextFormat(vm);
  vm.PutProperty(format, "font", Str(vm, f.font));
  vm.PutProperty(format, "size", Value::Num(f.size));
  vm.PutProperty(format, "color", Value::Num(f.color & 0xFFFFFFu));
  vm.PutProperty(format, "bold", Value::Bool(f.bold));
  vm.PutProperty(format, "italic", Value::Bool(f.italic));
  vm.PutProperty(format, "underline", Value::Bool(f.underline));
  vm.PutProperty(format, "url", Str(vm, f.url));
  vm.PutProperty(format, "target", Str(vm, f.target));
  vm.PutProperty(format, "align", Value::Str(AlignName(f.align)));
  vm.PutProperty(format, "leftMargin", Value::Num(f.leftMargin));
  vm.PutProperty(format, "rightMargin", Value::Num(f.rightMargin));
  vm.PutProperty(format, "indent", Value::Num(f.indent));
  vm.PutProperty(format, "leading", Value::Num(f.leading));
  vm.PutProperty(format, "blockIndent", Value::Num(f.blockIndent));
  vm.PutProperty(format, "bullet", Value::Bool(f.bullet));
  return format;
}

// What the TextFormat object sets, applied over a format.
std::function<void(CharFormat&)> FormatChange(Vm& vm, Object* object) {
  auto get = [&](const char* name) { return vm.GetProperty(object, name, Value::Obj(object)); };
  // Null, undefined and non-finite values give nullopt, so {size: NaN} leaves the size unchanged.
  auto number = [&](const char* name) -> std::optional<double> {
    Value value = get(name);
    double n = vm.ToNumber(value);
    if (value.IsNullish() || !std::isfinite(n)) return std::nullopt;
    return n;
  };
  auto flag = [&](const char* name) -> std::optional<bool> {
    Value value = get(name);
    if (value.IsNullish()) return std::nullopt;
    return vm.ToBoolean(value);
  };
  auto text = [&](const char* name) -> std::optional<std::string> {
    Value value = get(name);
    if (value.IsNullish()) return std::nullopt;
    return vm.ToString(value);
  };
  // All properties are read here, once, and the returned closure keeps plain copies. SetTextFormat
  // can then apply it to each character of a range without reading the object again.
  auto font = text("font"), url = text("url"), target = text("target"), align = text("align");
  auto size = number("size"), color = number("color"), left = number("leftMargin"),
       right = number("rightMargin"), indent = number("indent"), leading = number("leading"),
       block = number("blockIndent");
  auto bold = flag("bold"), italic = flag("italic"), underline = flag("underline"),
       bullet = flag("bullet");
  // The size, both margins and blockIndent are raised to at least 0, while indent and leading may
  // be negative: size -4 becomes 0 but indent -4 stays -4.
  return [=](CharFormat& f) {
    if (font) f.font = *font;
    if (size) f.size = std::max(0.0, *size);
    // Like SetTextColor, this keeps the low 24 bits and forces the top byte on, so 0x123456 is
    // stored as 0xFF123456.
    if (color) f.color = 0xFF000000u | (static_cast<uint32_t>(ToInt32(*color)) & 0xFFFFFFu);
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (bullet) f.bullet = *bullet;
    if (url) f.url = *url;
    if (target) f.target = *target;
    if (align)
      if (auto named = AlignNamed(*align)) f.align = *named;
    if (left) f.leftMargin = std::max(0.0, *left);
    if (right) f.rightMargin = std::max(0.0, *right);
    if (indent) f.indent = *indent;
    if (leading) f.leading = *leading;
    if (block) f.blockIndent = std::max(0.0, *block);
  };
}

// Gives null when the slot is missing or holds a non-object such as a string, and callers treat
// that as no format.
Object* FormatArg(std::span<const Value> args, size_t index) {
  return index < args.size() && args[index].IsObject() ? args[index].object : nullptr;
}

// A property with a native getter and setter on the prototype.
struct Accessor {
  const char* name;
  NativeFn get;
  NativeFn set;
};

Value GetText(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Str(vm, FieldText(*f, vm.version));
}
Value SetText(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // The string becomes UTF-16 units according to vm.version. Changed then bumps version and
  // reapplies auto size.
  SetFieldText(*f, ToUnits16(vm.ToString(Arg(args, 0)), vm.version));
  Changed(vm, *f);
  return Value();
}
Value GetHtmlText(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // With html off, htmlText reads back the plain text. With it on, the styled content is turned
  // back into markup.
  if (!f->html) return Str(vm, FieldText(*f, vm.version));
  return Str(vm, FromUnits16(render::ToHtmlText(f->content), vm.version));
}
Value SetHtmlText(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  std::u16string text = ToUnits16(vm.ToString(Arg(args, 0)), vm.version);
  // With html off, the assigned string is stored as plain text with any tags kept as characters.
  // With html on, it is parsed with newFormat as the base format.
  if (f->html)
    f->content = render::ParseHtmlText(text, f->newFormat);
  else
    SetFieldText(*f, std::move(text));
  Changed(vm, *f);
  return Value();
}
Value GetLength(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // Counts UTF-16 units, so a character outside the basic plane counts as 2.
  return Value::Num(static_cast<double>(f->content.text.size()));
}

// Flags and colours: one getter and setter per member, made from the member pointer.
template <bool TextFieldState::*Member, bool Relayout>
Value GetFlag(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Bool(f->*Member);
}
template <bool TextFieldState::*Member, bool Relayout>
Value SetFlag(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  f->*Member = vm.ToBoolean(Arg(args, 0));
  // The Relayout template argument decides whether a set reflows: wordWrap, multiline, password
  // and embedFonts go through Changed, while html, border, background and selectable only store
  // the flag.
  if (Relayout) Changed(vm, *f);
  return Value();
}
template <uint32_t TextFieldState::*Member>
Value GetColor(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(f->*Member);
}
template <uint32_t TextFieldState::*Member>
Value SetColor(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // No top byte is added here, unlike textColor, so setting borderColor to -1 stores 0xFFFFFF.
  f->*Member = Rgb(vm, Arg(args, 0));
  ++f->version;
  return Value();
}

Value GetTextColor(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // The first character's colour stands for the whole field, even when later runs differ.
  return Value::Num(f->content.FormatAt(0).color & 0xFFFFFFu);
}
Value SetTextColor(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  uint32_t color = 0xFF000000u | Rgb(vm, Arg(args, 0));
  // Both newFormat and every existing character get the colour. No reflow follows, only a version
  // bump.
  f->newFormat.color = color;
  f->content.Apply(0, f->content.text.size(), [&](CharFormat& format) { format.color = color; });
  ++f->version;
  return Value();
}

Value GetType(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Str(f->input ? "input" : "dynamic");
}
Value SetType(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  std::string type = vm.ToString(Arg(args, 0));
  // Only "input" and "dynamic", in any case, change the type. Any other string leaves it as it
  // was.
  if (AsciiEqualNoCase(type, "input")) f->input = true;
  if (AsciiEqualNoCase(type, "dynamic")) f->input = false;
  return Value();
}

Value GetVariableName(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // An empty name reads back as null, matching how the setter stores null or undefined.
  return f->variable.empty() ? Value::Null() : Str(vm, f->variable);
}
Value SetVariableName(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  Value name = Arg(args, 0);
  f->variable = name.IsNullish() ? std::string() : vm.ToString(name);
  // A non-empty name pulls the variable's current value in at once. UpdateBoundFields also walks
  // this clip's children.
  if (!f->variable.empty()) UpdateBoundFields(vm, self.object);
  return Value();
}

Value GetMaxChars(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // 0 reads back as null. The setter stores 0 for anything not finite or not positive, such as -5.
  return f->maxChars > 0 ? Value::Num(f->maxChars) : Value::Null();
}
Value SetMaxChars(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  double n = 0;
  f->maxChars = Finite(vm, Arg(args, 0), n) && n > 0 ? ClampToInt(n) : 0;
  return Value();
}

Value GetRestrict(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return f->hasRestrict ? Str(vm, f->restrict) : Value::Null();
}
Value SetRestrict(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  Value value = Arg(args, 0);
  // An empty string counts as null: hasRestrict becomes false and the getter returns null.
  f->hasRestrict = !value.IsNullish() && !vm.ToString(value).empty();
  f->restrict = f->hasRestrict ? vm.ToString(value) : std::string();
  return Value();
}

Value GetAutoSize(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  switch (f->autoSize) {
    case AutoSize::Left:
      return Value::Str("left");
    case AutoSize::Center:
      return Value::Str("center");
    case AutoSize::Right:
      return Value::Str("right");
    default:
      return Value::Str("none");
  }
}
Value SetAutoSize(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  Value value = Arg(args, 0);
  // true selects left and false selects none. Other values are turned into strings, and an unknown
  // name such as "top" selects none.
  if (value.IsBool()) {
    f->autoSize = value.boolean ? AutoSize::Left : AutoSize::None;
  } else {
    std::string name = vm.ToString(value);
    f->autoSize = AsciiEqualNoCase(name, "left")     ? AutoSize::Left
                  : AsciiEqualNoCase(name, "center") ? AutoSize::Center
                  : AsciiEqualNoCase(name, "right")  ? AutoSize::Right
                                                     : AutoSize::None;
  }
  Changed(vm, *f);
  return Value();
}

double BoxHeight(const TextFieldState& f) {
  // Both box sizes are in twips, from the field's bounds, and feed the scroll limits below.
  return f.bounds.yMax - f.bounds.yMin;
}
double BoxWidth(const TextFieldState& f) {
  return f.bounds.xMax - f.bounds.xMin;
}

Value GetScroll(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(f->scroll);
}
Value SetScroll(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  double n = 0;
  // Null or non-finite values keep the current scroll. Otherwise the value is clamped between 1
  // and maxscroll for the current layout: 0 becomes 1, and 99 becomes 4 when maxscroll is 4.
  if (!Finite(vm, Arg(args, 0), n)) return Value();
  int limit = render::MaxScroll(Layout(vm, *f), BoxHeight(*f));
  f->scroll = std::clamp(ClampToInt(n), 1, limit);
  ++f->version;
  return Value();
}
Value GetMaxScroll(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(render::MaxScroll(Layout(vm, *f), BoxHeight(*f)));
}
Value GetBottomScroll(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(render::BottomScroll(Layout(vm, *f), BoxHeight(*f), f->scroll));
}
Value GetHScroll(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(f->hscroll);
}
Value SetHScroll(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  double n = 0;
  if (!Finite(vm, Arg(args, 0), n)) return Value();
  double limit = render::MaxHScroll(Layout(vm, *f), BoxWidth(*f));
  // The value is floored and then clamped to between 0 and maxhscroll: 12.9 with a limit of 10
  // gives 10, and -3 gives 0.
  f->hscroll = static_cast<int>(std::clamp(std::floor(n), 0.0, limit));
  ++f->version;
  return Value();
}
Value GetMaxHScroll(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(render::MaxHScroll(Layout(vm, *f), BoxWidth(*f)));
}
Value GetTextWidth(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // The layout keeps its sizes in twips, and they are reported as rounded pixels.
  return Value::Num(std::round(Layout(vm, *f).textWidth / kTwipsPerPixel));
}
Value GetTextHeight(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(std::round(Layout(vm, *f).textHeight / kTwipsPerPixel));
}

// Setter for derived properties: an assignment is accepted, ignored, and returns undefined.
Value ReadOnly(Vm&, Value, std::span<const Value>) {
  return Value();
}

// InstallTextFieldBuiltins turns each entry into a getter and setter pair on the TextField
// prototype.
const Accessor kAccessors[] = {
    {"text", GetText, SetText},
    {"htmlText", GetHtmlText, SetHtmlText},
    {"length", GetLength, ReadOnly},
    {"html", GetFlag<&TextFieldState::html, false>, SetFlag<&TextFieldState::html, false>},
    {"border", GetFlag<&TextFieldState::border, false>, SetFlag<&TextFieldState::border, false>},
    {"background", GetFlag<&TextFieldState::background, false>,
     SetFlag<&TextFieldState::background, false>},
    {"borderColor", GetColor<&TextFieldState::borderColor>, SetColor<&TextFieldState::borderColor>},
    {"backgroundColor", GetColor<&TextFieldState::backgroundColor>,
     SetColor<&TextFieldState::backgroundColor>},
    {"textColor", GetTextColor, SetTextColor},
    {"wordWrap", GetFlag<&TextFieldState::wordWrap, true>,
     SetFlag<&TextFieldState::wordWrap, true>},
    {"multiline", GetFlag<&TextFieldState::multiline, true>,
     SetFlag<&TextFieldState::multiline, true>},
    {"password", GetFlag<&TextFieldState::password, true>,
     SetFlag<&TextFieldState::password, true>},
    {"selectable", GetFlag<&TextFieldState::selectable, false>,
     SetFlag<&TextFieldState::selectable, false>},
    {"embedFonts", GetFlag<&TextFieldState::embedFonts, true>,
     SetFlag<&TextFieldState::embedFonts, true>},
    {"type", GetType, SetType},
    {"variable", GetVariableName, SetVariableName},
    {"maxChars", GetMaxChars, SetMaxChars},
    {"restrict", GetRestrict, SetRestrict},
    {"autoSize", GetAutoSize, SetAutoSize},
    {"scroll", GetScroll, SetScroll},
    {"maxscroll", GetMaxScroll, ReadOnly},
    {"bottomScroll", GetBottomScroll, ReadOnly},
    {"hscroll", GetHScroll, SetHScroll},
    {"maxhscroll", GetMaxHScroll, ReadOnly},
    {"textWidth", GetTextWidth, ReadOnly},
    {"textHeight", GetTextHeight, ReadOnly},
};

Value SetNewTextFormat(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // Only the properties the format sets are merged into newFormat, and a non-object argument is
  // ignored. There is no reflow, since no existing character changes.
  if (Object* format = FormatArg(args, 0)) FormatChange(vm, format)(f->newFormat);
  return Value();
}
Value GetNewTextFormat(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // A fresh snapshot with no nulls. Editing it does not reach the field until it is passed back to
  // setNewTextFormat.
  return Value::Obj(FormatObject(vm, f->newFormat));
}

// (format), (index, format) or (begin, end, format): the characters it covers.
struct Range {
  // The range is half-open: begin is included and end is not.
  size_t begin = 0, end = 0;
};
// count is how many leading index arguments to read, from 0 to 2. NaN, infinities and values of 0
// or below become 0, fractions are cut off and values past the end are clamped. With 10 units: (3)
// gives [3,4), (3,7) gives [3,7), (7,3) gives [7,7) and (12) gives [10,10).
Range RangeArgs(Vm& vm, const TextFieldState& f, std::span<const Value> args, size_t count) {
  size_t length = f.content.text.size();
  auto index = [&](size_t i) {
    double n = vm.ToNumber(args[i]);
    return std::isfinite(n) && n > 0 ? std::min(static_cast<size_t>(n), length) : size_t{0};
  };
  if (count == 0) return {0, length};
  size_t begin = index(0);
  if (count == 1) return {begin, std::min(begin + 1, length)};
  return {begin, std::max(begin, index(1))};
}

Value SetTextFormat(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  if (args.empty()) return Value();
  // The format is always the last argument, and at most two arguments before it count as indices:
  // setTextFormat(2, 5, fmt) formats [2,5), and setTextFormat(fmt) formats all of the text. An
  // empty call or a non-object last argument leaves the version unchanged.
  Object* format = FormatArg(args, args.size() - 1);
  if (!format) return Value();
  Range range = RangeArgs(vm, *f, args, std::min<size_t>(args.size() - 1, 2));
  f->content.Apply(range.begin, range.end, FormatChange(vm, format));
  Changed(vm, *f);
  return Value();
}

// The format the range shares; parts that differ are null.
Value GetTextFormat(Vm& vm, Value self, std::span<const Value> args) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  Range range = RangeArgs(vm, *f, args, std::min<size_t>(args.size(), 2));
  // An empty range, such as getTextFormat(5,5) or any call on empty text, returns newFormat
  // instead.
  if (range.begin >= range.end) return Value::Obj(FormatObject(vm, f->newFormat));
  Object* result = FormatObject(vm, f->content.FormatAt(range.begin));
  Object* other = nullptr;
  // Only positions where the format differs from the previous character are compared. Any property
  // whose string form differs from the result's becomes null, so a bold run followed by a plain
  // run gives bold null while a shared font stays.
  for (size_t i = range.begin + 1; i < range.end; ++i) {
    if (f->content.FormatAt(i) == f->content.FormatAt(i - 1)) continue;
    other = FormatObject(vm, f->content.FormatAt(i));
    for (const char* name : kFormatNames) {
      Value a = vm.GetProperty(result, name, Value::Obj(result));
      Value b = vm.GetProperty(other, name, Value::Obj(other));
      if (vm.ToString(a) != vm.ToString(b)) vm.PutProperty(result, name, Value::Null());
    }
  }
  return Value::Obj(result);
}

Value RemoveTextField(Vm& vm, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  // Only a clip with a parent and a depth of 0 or more is removed. Otherwise the call does
  // nothing.
  if (self.object->clip->parent && self.object->clip->depth >= 0) vm.RemoveClip(self.object);
  return Value();
}

Value FieldDepth(Vm&, Value self, std::span<const Value>) {
  TextFieldState* f = FieldOf(self);
  if (!f) return Value();
  return Value::Num(self.object->clip->depth);
}

// MovieClip.createTextField(name, depth, x, y, width, height).
Value CreateTextField(Vm& vm, Value self, std::span<const Value> args) {
  // A call with fewer than six arguments, or on a non-clip, makes nothing.
  if (!self.IsObject() || !self.object->clip || args.size() < 6) return Value();
  Object* parent = self.object;
  std::string name = vm.ToString(args[0]);
  int depth = ToInt32(vm.ToNumber(args[1]));
  // The player takes whole pixels.
  double numbers[4];
  // ToInt32 cuts toward zero, so 10.9 becomes 10 and -3.5 becomes -3.
  for (int i = 0; i < 4; ++i) numbers[i] = ToInt32(vm.ToNumber(args[2 + i]));
  // Any clip already at that depth is removed first, so the new field takes its place.
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    vm.RemoveClip(it->second);
  Object* clip = vm.NewClip(nullptr, parent, std::move(name), depth);
  clip->clip->placedByScript = true;
  // The clip's position is in twips: x = 10 becomes a translation of 200.
  clip->clip->matrix.translateX = numbers[0] * kTwipsPerPixel;
  clip->clip->matrix.translateY = numbers[1] * kTwipsPerPixel;
  TextFieldState field;
  // The box starts at the clip's origin, and negative sizes take their absolute value, so a width
  // of -100 gives a box 2000 twips wide.
  field.bounds = {0, 0, std::fabs(numbers[2]) * kTwipsPerPixel,
                  std::fabs(numbers[3]) * kTwipsPerPixel, true};
  MakeTextField(vm, clip, std::move(field));
  return vm.version >= kFirstVersionReturningField ? Value::Obj(clip) : Value();
}

Value TextFormatConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  // Every property starts as null. Positional arguments are stored unconverted in kArgumentOrder,
  // so new TextFormat("x", 12) sets only font and size. blockIndent and bullet cannot be set this
  // way, and any arguments past the thirteenth are ignored.
  for (const char* name : kFormatNames) vm.PutProperty(self.object, name, Value::Null());
  constexpr const char* kArgumentOrder[] = {
      "font",   "size",  "color",      "bold",        "italic", "underline", "url",
      "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
  for (size_t i = 0; i < args.size() && i < std::size(kArgumentOrder); ++i)
    vm.PutProperty(self.object, kArgumentOrder[i], args[i]);
  return Value();
}

// TextFormat.getTextExtent(text[, width]): the size the text takes in this format.
Value GetTextExtent(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  // The text is laid out in a temporary field with this format, attached to no clip, to measure
  // it.
  TextFieldState field;
  FormatChange(vm, self.object)(field.newFormat);
  double width = vm.ToNumber(Arg(args, 1));
  // A width counts only when it is given, finite and positive, and then the text wraps at it.
  // Otherwise wrapping is off and the box is 1e7 twips in both directions.
  bool wrap = args.size() > 1 && std::isfinite(width) && width > 0;
  field.wordWrap = wrap;
  field.bounds = {0, 0, wrap ? width * kTwipsPerPixel : 1e7, 1e7, true};
  SetFieldText(field, ToUnits16(vm.ToString(Arg(args, 0)), vm.version));
  const render::TextLayout& layout = *FieldLayout(field, Fonts(vm));
  // Ascent and descent come from the first line only, and are 0 when the text lays out to no
  // lines.
  double ascent = layout.lines.empty() ? 0 : layout.lines.front().ascent;
  double descent = layout.lines.empty() ? 0 : layout.lines.front().descent;
  Object* result = vm.NewObject();
  auto put = [&](const char* name, double twips) {
    vm.PutProperty(result, name, Value::Num(std::round(twips / kTwipsPerPixel)));
  };
  put("width", layout.textWidth);
  put("height", layout.textHeight);
  // With a wrap width, textFieldWidth is that width. Otherwise it is the text width plus one
  // gutter on each side.
  put("textFieldWidth", wrap ? width * kTwipsPerPixel : layout.textWidth + 2 * render::kGutter);
  put("textFieldHeight", layout.textHeight + 2 * render::kGutter);
  put("ascent", ascent);
  put("descent", descent);
  return Value::Obj(result);
}

void UpdateBoundField(Vm& vm, Object* clip, TextFieldState& field) {
  Object* owner = clip->clip->parent;
  if (!owner) return;
  // The bound variable is read in the frame scope of the field's parent. A field with no parent,
  // or a variable that is undefined, is left alone.
  Value value = vm.GetVariable(vm.FrameScope(owner), owner, field.variable);
  if (value.IsUndefined()) return;
  std::u16string text = ToUnits16(vm.ToString(value), vm.version);
  if (field.html) {
    render::StyledText parsed = render::ParseHtmlText(text, field.newFormat);
    // Only the parsed plain text is compared, so a value whose tags change but whose text stays
    // the same is not applied. When nothing differs, version is not bumped.
    if (parsed.text == field.content.text) return;
    field.content = std::move(parsed);
  } else {
    if (text == field.content.text) return;
    SetFieldText(field, std::move(text));
  }
  Changed(vm, field);
}

}  // namespace

// Turns an existing clip into a text field: it gets the TextField prototype, loses its timeline
// and gains shared state. Auto size is applied once, so bounds already fit the initial content.
void MakeTextField(Vm& vm, Object* clip, TextFieldState state) {
  clip->SetOwn("__proto__", Value::Obj(vm.textFieldProto), false, kDontEnum);
  clip->clip->character = CharacterKind::Text;
  clip->clip->timeline = nullptr;
  clip->clip->textField = std::make_shared<TextFieldState>(std::move(state));
  ApplyAutoSize(*clip->clip->textField, Fonts(vm));
}

void UpdateBoundFields(Vm& vm, Object* clip) {
  // Removed clips and everything under them are skipped. Otherwise the clip and all its
  // descendants are visited depth-first, and each field bound to a variable is refreshed.
  if (!clip || !clip->clip || clip->clip->removed) return;
  if (TextFieldState* field = clip->clip->textField.get(); field && !field->variable.empty())
    UpdateBoundField(vm, clip, *field);
  // Children may be removed by nothing here: the getters of bound variables are plain reads.
  for (const auto& [depth, child] : clip->clip->children) UpdateBoundFields(vm, child);
}

void InstallTextFieldBuiltins(Vm& vm) {
  vm.textFieldProto = vm.NewObject();
  // The TextField function itself does nothing and returns undefined. Fields come only from
  // createTextField or MakeTextField.
  Object* textField =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); });
  textField->Define("prototype", Value::Obj(vm.textFieldProto),
                    kDontEnum | kDontDelete | kReadOnly);
  vm.textFieldProto->Define("constructor", Value::Obj(textField), kDontEnum);
  for (const Accessor& accessor : kAccessors) {
    // Define must come first so FindOwn finds the property to attach the native getter and setter
    // to. Each accessor is non-enumerable.
    vm.textFieldProto->Define(accessor.name, Value(), kDontEnum);
    Property* property = vm.textFieldProto->FindOwn(accessor.name, true);
    property->getter = vm.NewNativeFunction(accessor.get);
    property->setter = vm.NewNativeFunction(accessor.set);
  }
  DefineMethod(vm, vm.textFieldProto, "setNewTextFormat", SetNewTextFormat);
  DefineMethod(vm, vm.textFieldProto, "getNewTextFormat", GetNewTextFormat);
  DefineMethod(vm, vm.textFieldProto, "setTextFormat", SetTextFormat);
  DefineMethod(vm, vm.textFieldProto, "getTextFormat", GetTextFormat);
  DefineMethod(vm, vm.textFieldProto, "removeTextField", RemoveTextField);
  DefineMethod(vm, vm.textFieldProto, "getDepth", FieldDepth);
  vm.global->Define("TextField", Value::Obj(textField), kDontEnum);

  vm.textFormatProto = vm.NewObject();
  // The same function serves both the call and the construct, and it only fills in properties when
  // it is given an object.
  Object* textFormat = vm.NewNativeFunction(TextFormatConstruct, TextFormatConstruct);
  textFormat->Define("prototype", Value::Obj(vm.textFormatProto),
                     kDontEnum | kDontDelete | kReadOnly);
  vm.textFormatProto->Define("constructor", Value::Obj(textFormat), kDontEnum);
  DefineMethod(vm, vm.textFormatProto, "getTextExtent", GetTextExtent);
  vm.global->Define("TextFormat", Value::Obj(textFormat), kDontEnum);

  // Movies before version 6 do not have it.
  if (vm.version >= 6) DefineMethod(vm, vm.clipProto, "createTextField", CreateTextField);
}

}  // namespace vantrel::player
