/*
 * Implements late-bound automation calls. Variant owns a VARIANT and converts it through the
 * system's variant coercion. DispIdOf, Invoke and the property and method helpers call an
 * IDispatch object with Variant arguments. Every failing HRESULT becomes a ComError: its text is
 * the object's own exception description when it gave one, otherwise ResultText's message for the
 * code.
 */
#include "platform/dispatch.h"

#include <cstdio>
#include <utility>

#include "platform/system_error.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// Coercion and name lookup use the system locale, so results do not change with the calling user's
// locale settings.
constexpr LCID kLocale = LOCALE_SYSTEM_DEFAULT;

std::wstring FromBstr(BSTR text) {
  return text ? std::wstring(text, SysStringLen(text)) : L"";
}

// A non-empty variant coerced to the given type.
Variant Coerced(const Variant& value, VARTYPE type) {
  Variant result;
  // The result starts empty. A failed coercion throws ComError through CheckResult.
  CheckResult(VariantChangeTypeEx(result.Get(), const_cast<VARIANT*>(value.Get()), kLocale,
                                  VARIANT_ALPHABOOL, type));
  return result;
}

// The text an object reported through EXCEPINFO; falls back to its result code's message.
std::string ExceptionText(EXCEPINFO& info, HRESULT* result) {
  // The deferred fill-in runs first, then the caller-owned BSTRs are copied or freed.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  std::wstring description = FromBstr(info.bstrDescription);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  // The code is scode when it is nonzero. Otherwise a nonzero wCode becomes an interface-facility
  // error, and anything else becomes DISP_E_EXCEPTION. For example, scode 0 with wCode 5 gives
  // 0x80040005.
  HRESULT code = info.scode ? info.scode : DISP_E_EXCEPTION;
  if (info.scode == 0 && info.wCode != 0)
    code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, info.wCode);
  *result = code;
  // Trailing line breaks are stripped. A description made only of line breaks therefore falls back
  // to ResultText(code).
  while (!description.empty() && (description.back() == L'\r' || description.back() == L'\n')) {
    description.pop_back();
  }
  return description.empty() ? ResultText(code) : ToAnsi(description);
}

}  // namespace

std::string ResultText(HRESULT result) {
  // Windows' own wording, which the command bridge recognises; other message tables differ.
  if (result == E_FAIL) return "Unspecified error";
  std::string text = SystemText(static_cast<DWORD>(result));
  // A code without a system message gets a hex fallback: 0x80041234, for example, reads "OLE error
  // 80041234".
  if (text.empty()) {
    char code[40];
    std::snprintf(code, sizeof code, "OLE error %08lX", static_cast<unsigned long>(result));
    text = code;
  }
  return text;
}

void ThrowComError(HRESULT result) {
  throw ComError(result, ResultText(result));
}

Variant::Variant(const std::wstring& text) {
  VariantInit(&value_);
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!value_.bstrVal) ThrowComError(E_OUTOFMEMORY);
}

Variant::Variant(bool flag) {
  VariantInit(&value_);
  value_.vt = VT_BOOL;
  value_.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(int number) {
  VariantInit(&value_);
  value_.vt = VT_I4;
  value_.lVal = number;
}

Variant::Variant(double number) {
  VariantInit(&value_);
  value_.vt = VT_R8;
  value_.dblVal = number;
}

// VariantCopy clears its destination first, so value_ must be initialised before the copy. A
// failing copy throws.
Variant::Variant(const Variant& other) {
  VariantInit(&value_);
  CheckResult(VariantCopy(&value_, const_cast<VARIANT*>(&other.value_)));
}

// Takes the raw VARIANT and resets the source to VT_EMPTY. Only this object's destructor then
// frees the BSTR or interface it holds.
Variant::Variant(Variant&& other) noexcept : value_(other.value_) {
  VariantInit(&other.value_);
}

// The copy or move happens into the parameter. The swap hands the old value to that parameter,
// whose destructor clears it.
Variant& Variant::operator=(Variant other) noexcept {
  std::swap(value_, other.value_);
  return *this;
}

// A BSTR is read directly. Other types are coerced into a temporary, whose BSTR is copied into the
// result before the temporary is destroyed at the end of the statement.
std::wstring Variant::ToText() const {
  if (IsEmpty()) return L"";
  if (value_.vt == VT_BSTR) return FromBstr(value_.bstrVal);
  return FromBstr(Coerced(*this, VT_BSTR).Get()->bstrVal);
}

// Empty and null values stop before any coercion, so they read as false, 0 and 0.0 rather than
// throwing.
bool Variant::ToBool() const {
  return !IsEmpty() && Coerced(*this, VT_BOOL).Get()->boolVal != VARIANT_FALSE;
}

int Variant::ToInt() const {
  return IsEmpty() ? 0 : Coerced(*this, VT_I4).Get()->lVal;
}

double Variant::ToDouble() const {
  return IsEmpty() ? 0.0 : Coerced(*this, VT_R8).Get()->dblVal;
}

DISPID DispIdOf(IDispatch* object, const std::wstring& name) {
  if (!object) ThrowComError(E_POINTER);
  DISPID id = DISPID_UNKNOWN;
  // The cast only satisfies GetIDsOfNames' non-const parameter type.
  auto* names = const_cast<LPOLESTR>(name.c_str());
  CheckResult(object->GetIDsOfNames(IID_NULL, &names, 1, kLocale, &id));
  return id;
}

Variant Invoke(IDispatch* object, DISPID id, WORD flags, std::span<Variant> reversedArgs,
               bool wantResult) {
  if (!object) ThrowComError(E_POINTER);
  // A property put needs the single named argument DISPID_PROPERTYPUT for the value being
  // assigned.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  // Variant has the same size as VARIANT (the header asserts this), so the span's storage is
  // passed directly as the VARIANT array.
  params.rgvarg = reversedArgs.empty() ? nullptr : reversedArgs.front().Get();
  params.cArgs = static_cast<UINT>(reversedArgs.size());
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  Variant result;
  EXCEPINFO info{};
  UINT badArg = 0;
  HRESULT hr = object->Invoke(id, IID_NULL, kLocale, flags, &params,
                              wantResult ? result.Get() : nullptr, &info, &badArg);
  // Only DISP_E_EXCEPTION comes with EXCEPINFO. ExceptionText replaces hr with the code taken from
  // it, and other failures go through CheckResult.
  if (hr == DISP_E_EXCEPTION) {
    std::string text = ExceptionText(info, &hr);
    throw ComError(hr, text);
  }
  CheckResult(hr);
  return result;
}

void PutProperty(IDispatch* object, DISPID id, const Variant& value) {
  // A local copy is made because Invoke's span needs a non-const VARIANT.
  Variant arg = value;
  Invoke(object, id, DISPATCH_PROPERTYPUT, std::span<Variant>(&arg, 1), false);
}

Variant GetProperty(IDispatch* object, DISPID id) {
  return Invoke(object, id, DISPATCH_PROPERTYGET, {});
}

Variant CallMethod(IDispatch* object, DISPID id, std::vector<Variant> args) {
  // The arguments are moved, not copied, into reverse order: {x, y} is passed as {y, x}.
  std::vector<Variant> reversed(std::make_move_iterator(args.rbegin()),
                                std::make_move_iterator(args.rend()));
  return Invoke(object, id, DISPATCH_METHOD, reversed);
}

}  // namespace vantrel
