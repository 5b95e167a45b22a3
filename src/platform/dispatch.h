#pragma once
#include <oaidl.h>
#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "core/failure.h"

namespace vantrel {

// A failed COM or automation call. The text is what the user is shown: the object's own
// description when it gave one, else the system's message for the result code.
class ComError : public Failure {
 public:
  ComError(HRESULT result, std::string message) : Failure(std::move(message)), result_(result) {}
  HRESULT Result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

// The system's message for a result code, without the trailing line break.
std::string ResultText(HRESULT result);
[[noreturn]] void ThrowComError(HRESULT result);
inline void CheckResult(HRESULT result) {
  if (FAILED(result)) ThrowComError(result);
}

// An owned VARIANT. Conversions follow the platform's variant coercion rules; an empty or null
// value reads as empty text, false and 0.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const std::wstring& text);
  Variant(const wchar_t* text) : Variant(std::wstring(text)) {}
  Variant(const char*) = delete;  // would silently become a boolean
  Variant(bool flag);
  Variant(int number);
  Variant(double number);
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant other) noexcept;
  ~Variant() { VariantClear(&value_); }

  VARTYPE Type() const { return value_.vt; }
  bool IsEmpty() const { return value_.vt == VT_EMPTY || value_.vt == VT_NULL; }
  std::wstring ToText() const;  // booleans as "True"/"False"
  bool ToBool() const;
  int ToInt() const;
  double ToDouble() const;

  VARIANT* Get() { return &value_; }
  const VARIANT* Get() const { return &value_; }

 private:
  VARIANT value_;
};
static_assert(sizeof(Variant) == sizeof(VARIANT), "a Variant array is passed as VARIANT array");

// Late binding through IDispatch. Every failure throws ComError.
DISPID DispIdOf(IDispatch* object, const std::wstring& name);
void PutProperty(IDispatch* object, DISPID id, const Variant& value);
Variant GetProperty(IDispatch* object, DISPID id);
// Arguments in the method's parameter order.
Variant CallMethod(IDispatch* object, DISPID id, std::vector<Variant> args = {});
// Arguments exactly as Invoke receives them: the last parameter first.
Variant Invoke(IDispatch* object, DISPID id, WORD flags, std::span<Variant> reversedArgs,
               bool wantResult = true);

}  // namespace vantrel
