/*
 * Runs one named function of a script text through the system's Active Scripting engine and
 * returns the function's result as text. RunScriptFunction starts a COM apartment and creates the
 * engine from its ProgID. It attaches a ScriptSite that supplies the owner window and records the
 * first error the engine reports. It then parses the code, starts the engine, looks up the
 * function through the script's IDispatch and invokes it with string arguments. ComRef and
 * Variants release their objects and strings when they leave scope. A failure after start-up ends
 * in one Failure whose text prefers the site's recorded error over the system message.
 */
#include "platform/active_script.h"

#include <activscp.h>

#include <cstdio>
#include <optional>

#include "core/failure.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// IActiveScriptParse32 or IActiveScriptParse64, whose identifier the import libraries lack.
#ifdef _WIN64
constexpr IID kParseInterface = {
    0xc7ef7658, 0xe1ee, 0x480e, {0x97, 0xea, 0xd5, 0x2c, 0xb4, 0xd7, 0x6d, 0x17}};
#else
// The parse interface has a different identifier for 32-bit and 64-bit builds. RunScriptFunction's
// QueryInterface asks for the one matching this build.
constexpr IID kParseInterface = {
    0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
#endif

// Owns one interface pointer and releases it at scope end. out() hands its slot to a creating
// call, which must happen while the pointer is still null, since an existing one would be
// overwritten without Release.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* operator->() const { return p_; }
  Interface* get() const { return p_; }
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  Interface* p_ = nullptr;
};

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : b_(SysAllocStringLen(text.data(), text.size())) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }
  BSTR* out() { return &b_; }
  std::string Ansi() const { return b_ ? ToAnsi(std::wstring_view(b_, SysStringLen(b_))) : ""; }

 private:
  BSTR b_ = nullptr;
};

// The engine's view of the program: no named items, dialogs owned by the program's window, and
// the first error the engine reports, kept for the failure text.
std::string ScriptErrorCodeText(HRESULT code) {
  // The 48-byte buffer holds the 13-character prefix, eight hex digits and the terminator. For
  // example, E_FAIL reads "Script error 80004005".
  char text[48];
  std::snprintf(text, sizeof text, "Script error %08lX", static_cast<unsigned long>(code));
  return text;
}

// The engine calls back into this object while it parses, starts and invokes the script. It names
// the owner window for the script's dialogs and reports that no named items exist. It keeps only
// the first error in `error`, so a later follow-up error does not replace the original cause.
class ScriptSite final : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  explicit ScriptSite(HWND owner) : owner_(owner) {}

  // Empty until the engine reports an error or RunScriptFunction records one. Both fill it only
  // while it is still empty.
  std::optional<std::string> error;

  // IUnknown: the site lives on the caller's stack for the call; counting is not needed.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
      *out = static_cast<IActiveScriptSite*>(this);
    } else if (iid == IID_IActiveScriptSiteWindow) {
      *out = static_cast<IActiveScriptSiteWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Reference counting does nothing here. The object lives on RunScriptFunction's stack and is
  // never deleted through Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // IActiveScriptSite
  HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo**) override {
    // No named items are added to the engine, so every lookup answers that the element is not
    // found.
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* scriptError) override {
    if (!error) error = DescribeError(scriptError);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

  // IActiveScriptSiteWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = owner_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

 private:
  static std::string DescribeError(IActiveScriptError* scriptError) {
    EXCEPINFO info{};
    scriptError->GetExceptionInfo(&info);
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string text = info.bstrDescription
                           ? ToAnsi(std::wstring_view(info.bstrDescription,
                                                      SysStringLen(info.bstrDescription)))
                           : "";
    if (text.empty()) text = ScriptErrorCodeText(info.scode);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    if (SUCCEEDED(scriptError->GetSourcePosition(&context, &line, &column))) {
      text += " (line " + std::to_string(line + 1) + ")";
    }
    return text;
  }

  HWND owner_;
};

class ComApartment {
 public:
  // Success is remembered so CoUninitialize only balances a call that succeeded. S_FALSE, meaning
  // the thread was already initialised, also counts as success and needs the matching
  // uninitialise.
  ComApartment() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

// The ProgID (such as "JScript") is mapped to a CLSID, and an in-process instance is created from
// it. A failure in either step gives the same text together with the system's message for the
// HRESULT.
void CreateEngine(const std::wstring& language, ComRef<IActiveScript>& engine) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(language.c_str(), &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, engine.out());
  }
  if (FAILED(hr)) {
    throw Failure("The " + ToAnsi(language) + " script engine cannot be started.\r\n" +
                  SystemMessage(static_cast<unsigned long>(hr)));
  }
}

// Empty and null values give empty text without any coercion. Any other value is converted to a
// BSTR with VARIANT_ALPHABOOL, so booleans read as words. The temporary BSTR is freed after it is
// copied.
std::string VariantText(VARIANT& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  VARIANT text;
  VariantInit(&text);
  const HRESULT hr = VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR);
  if (FAILED(hr)) throw Failure("The script's result cannot be turned into text.");
  std::string result = ToAnsi(std::wstring_view(text.bstrVal, SysStringLen(text.bstrVal)));
  VariantClear(&text);
  return result;
}

// Fills the array in reverse, because Invoke expects the last argument first. For example, args
// {"a","b","c"} land as items[0]="c" and items[2]="a". The destructor's VariantClear frees each
// BSTR.
struct Variants {
  std::vector<VARIANT> items;
  explicit Variants(const std::vector<std::string>& args) : items(args.size()) {
    // Invoke takes the arguments last first.
    for (std::size_t i = 0; i < args.size(); ++i) {
      VARIANT& item = items[args.size() - 1 - i];
      VariantInit(&item);
      item.vt = VT_BSTR;
      const std::wstring wide = ToWide(args[i]);
      item.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
  }
  ~Variants() {
    for (VARIANT& item : items) VariantClear(&item);
  }
  Variants(const Variants&) = delete;
  Variants& operator=(const Variants&) = delete;
};

}  // namespace

std::string RunScriptFunction(const std::wstring& language, const std::string& code,
                              const std::string& function, const std::vector<std::string>& args,
                              HWND owner) {
  // Declared first so it is destroyed last, after every COM object in this function has been
  // released.
  ComApartment apartment;
  ComRef<IActiveScript> engine;
  CreateEngine(language, engine);
  ScriptSite site(owner);
  ComRef<IActiveScriptParse> parser;
  // Each step runs only if the previous one succeeded, so hr holds the first failure. All three
  // steps share one "cannot be started" message.
  HRESULT hr = engine->QueryInterface(kParseInterface, parser.out());
  if (SUCCEEDED(hr)) hr = engine->SetScriptSite(&site);
  if (SUCCEEDED(hr)) hr = parser->InitNew();
  if (FAILED(hr)) {
    throw Failure("The " + ToAnsi(language) + " script engine cannot be started.\r\n" +
                  SystemMessage(static_cast<unsigned long>(hr)));
  }
  std::string result;
  {
    const std::wstring source = ToWide(code);
    EXCEPINFO parseInfo{};
    // Called with no item name, context or flags, so the code goes into the global scope. Its
    // global statements run when the state becomes started.
    hr = parser->ParseScriptText(source.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr,
                                 &parseInfo);
    if (SUCCEEDED(hr)) hr = engine->SetScriptState(SCRIPTSTATE_STARTED);
    ComRef<IDispatch> script;
    if (SUCCEEDED(hr)) hr = engine->GetScriptDispatch(nullptr, reinterpret_cast<IDispatch**>(script.out()));
    DISPID id = 0;
    std::wstring name = ToWide(function);
    LPOLESTR names[] = {name.data()};
    if (SUCCEEDED(hr)) hr = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    // An unknown name gets its own message, unless the engine already recorded an error during
    // parsing or start-up; that earlier error then wins.
    if (hr == DISP_E_UNKNOWNNAME && !site.error) {
      site.error = "The script has no function or procedure named \"" + function + "\".";
    }
    // Initialised before the Invoke branch, so the VariantClear below is valid even when Invoke
    // never runs.
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(hr)) {
      Variants variants(args);
      DISPPARAMS params{variants.items.data(), nullptr, static_cast<UINT>(variants.items.size()),
                        0};
      EXCEPINFO info{};
      hr = script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &value,
                          &info, nullptr);
      // The exception's description is used only when the site has recorded nothing. The
      // caller-owned BSTRs are freed either way.
      if (hr == DISP_E_EXCEPTION && !site.error && info.bstrDescription) {
        site.error = ToAnsi(std::wstring_view(info.bstrDescription,
                                              SysStringLen(info.bstrDescription)));
      }
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrDescription);
      SysFreeString(info.bstrHelpFile);
    }
    if (SUCCEEDED(hr)) {
      // VariantText can throw, so value is cleared before the exception is rethrown.
      try {
        result = VariantText(value);
      } catch (...) {
        VariantClear(&value);
        throw;
      }
    }
    VariantClear(&value);
  }
  // Runs whatever hr holds, before the final throw, so the engine is shut down on both the failure
  // and the success path.
  engine->Close();
  if (FAILED(hr)) {
    // A failed step reports the site's recorded error when there is one; otherwise it reports the
    // system's message for hr.
    throw Failure(site.error ? *site.error : SystemMessage(static_cast<unsigned long>(hr)));
  }
  return result;
}

}  // namespace vantrel
