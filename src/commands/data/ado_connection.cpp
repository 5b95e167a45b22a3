/*
 * Wraps ADO's Connection and Recordset COM objects as a DatabaseConnection, and reaches the Jet
 * replication engine by late binding to compact Access files. Every ADO call's HRESULT goes
 * through Check, which turns a failure into ProviderError carrying the thread's error description
 * when one is set. Ref holds each interface and releases it at scope end, and Text owns each BSTR
 * argument for the length of one call. The constructor opens the connection and the destructor
 * closes it. Select opens a client-side recordset over that connection, copies every row into a
 * ResultSet through ReadAll, and then closes the recordset.
 */
#include "commands/data/ado_connection.h"

#include <ole2.h>
#include <windows.h>
// mingw-w64's adoint.h asks for a newer rpcndr.h than the one it ships with (the interfaces
// need nothing the older one lacks).
#define __REQUIRED_RPCNDR_H_VERSION__ 475
#include <adoint.h>

#include <vector>

#include "platform/dispatch.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// ADO's class and interface identifiers (msado15.dll). Bound directly rather than through
// IDispatch, so no type library has to be registered for the calls to work.
constexpr CLSID kConnectionClass = {
    0x00000514, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
constexpr IID kConnectionInterface = {
    0x00000550, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
constexpr CLSID kRecordsetClass = {
    0x00000535, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
constexpr IID kRecordsetInterface = {
    0x00000556, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

// An owned COM interface reference.
template <typename Interface>
class Ref {
 public:
  // An empty Ref releases nothing, so a failed call that never filled it needs no cleanup.
  Ref() = default;
  ~Ref() {
    if (pointer_) pointer_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // The move leaves the source empty, so only one Ref releases the interface; copying is deleted
  // because two copies would release the same reference twice.
  Ref(Ref&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  // Out-parameter slot for calls that hand back an interface. It is used only on empty Refs,
  // because a pointer already held would be overwritten without being released.
  Interface** Receive() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// Throws ProviderError for a failed ADO call, with the message ADO left for it when there is one.
void Check(HRESULT result) {
  // The text starts as the HRESULT's own text. It is replaced only when the thread's error object
  // gives a non-empty description. GetErrorInfo returns S_FALSE when no error object is set, and
  // reading the object also clears it for the thread.
  if (SUCCEEDED(result)) return;
  std::string message = ResultText(result);
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) == S_OK && info) {
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description && *description) {
      message = ToAnsi(std::wstring(description, SysStringLen(description)));
    }
    SysFreeString(description);
    info->Release();
  }
  throw ProviderError(message);
}

template <typename Interface>
Ref<Interface> Create(const CLSID& classId, const IID& interfaceId) {
  // CLSCTX_INPROC_SERVER loads the provider into this process. A failure throws before the empty
  // Ref is returned.
  Ref<Interface> object;
  Check(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId,
                         reinterpret_cast<void**>(object.Receive())));
  return object;
}

// A BSTR argument that is freed after the call.
class Text {
 public:
  explicit Text(const std::string& text) : Text(ToWide(text)) {}
  // SysAllocStringLen copies exactly size() characters, so embedded nulls are kept. A null result
  // can only mean the allocation failed, and it is reported as ProviderError with the
  // out-of-memory text.
  explicit Text(const std::wstring& text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!value_) throw ProviderError(ResultText(E_OUTOFMEMORY));
  }
  ~Text() { SysFreeString(value_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  BSTR get() const { return value_; }

 private:
  BSTR value_;
};

// Packs the connection as a VT_DISPATCH VARIANT for Recordset::Open's ActiveConnection argument.
// The AddRef gives the VARIANT a reference of its own, so the one held by the connection's Ref is
// not spent.
Variant DispatchValue(IDispatch* object) {
  Variant value;
  value.Get()->vt = VT_DISPATCH;
  value.Get()->pdispVal = object;
  object->AddRef();
  return value;
}

// A field's value as a cell: NULL stays absent, a byte array keeps its bytes, anything else
// takes the platform's text form.
Cell CellOf(const Variant& value) {
  if (value.IsEmpty()) return std::nullopt;
  // A VT_ARRAY | VT_UI1 value is a one-dimensional byte array, as BLOB columns give. Its first
  // bound's element count is its length, so a 5-byte BLOB becomes a 5-character string with any
  // zero bytes kept. AccessData locks the array so that the data pointer stays valid until
  // UnaccessData.
  if (value.Type() == (VT_ARRAY | VT_UI1)) {
    SAFEARRAY* array = value.Get()->parray;
    void* data = nullptr;
    Check(SafeArrayAccessData(array, &data));
    const std::string bytes(static_cast<const char*>(data), array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return bytes;
  }
  return ToAnsi(value.ToText());
}

std::string NameOf(ADOField* field) {
  BSTR name = nullptr;
  Check(field->get_Name(&name));
  const std::string text = ToAnsi(std::wstring(name, SysStringLen(name)));
  SysFreeString(name);
  return text;
}

// Each field object is fetched once by index and reused for every row. EOF is tested before each
// row is read, so an empty recordset gives a ResultSet with its column names and no rows.
ResultSet ReadAll(_Recordset* records) {
  Ref<ADOFields> fields;
  Check(records->get_Fields(fields.Receive()));
  long count = 0;
  Check(fields->get_Count(&count));
  std::vector<Ref<ADOField>> columns(static_cast<size_t>(count));
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i) {
    Check(fields->get_Item(*Variant(static_cast<int>(i)).Get(), columns[i].Receive()));
    names.push_back(NameOf(columns[i].get()));
  }
  ResultSet set(std::move(names));
  for (;;) {
    VARIANT_BOOL atEnd = VARIANT_TRUE;
    Check(records->get_EOF(&atEnd));
    if (atEnd != VARIANT_FALSE) break;
    std::vector<Cell> row;
    for (const Ref<ADOField>& column : columns) {
      Variant value;
      Check(column->get_Value(value.Get()));
      row.push_back(CellOf(value));
    }
    set.AddRow(std::move(row));
    Check(records->MoveNext());
  }
  return set;
}

class AdoConnection : public DatabaseConnection {
 public:
  // Create runs in the member initialiser and Open runs in the body. If Open throws, the
  // destructor does not run, so Close is never called on an unopened connection; connection_ still
  // releases the object.
  explicit AdoConnection(const std::string& connectionString)
      : connection_(Create<_Connection>(kConnectionClass, kConnectionInterface)) {
    const Text text(connectionString);
    Check(connection_->Open(text.get(), nullptr, nullptr, adOptionUnspecified));
  }
  ~AdoConnection() override { connection_->Close(); }

  ResultSet Select(const std::string& sql) override {
    Ref<_Recordset> records = Create<_Recordset>(kRecordsetClass, kRecordsetInterface);
    // A client-side cursor makes ADO fetch the rows into the recordset, which ReadAll then walks
    // with MoveNext.
    Check(records->put_CursorLocation(adUseClient));
    Check(records->Open(*Variant(ToWide(sql)).Get(), *DispatchValue(connection_.get()).Get(),
                        adOpenKeyset, adLockOptimistic, adCmdText));
    ResultSet set = ReadAll(records.get());
    // This point is reached only after every row has been read. If ReadAll throws, Close is
    // skipped and releasing the Ref ends the recordset.
    records->Close();
    return set;
  }

  void Execute(const std::string& sql) override {
    const Text text(sql);
    Ref<_Recordset> none;
    // adExecuteNoRecords tells ADO not to build a recordset, so `none` normally stays empty.
    // Anything ADO does hand back is released with it.
    Check(connection_->Execute(text.get(), nullptr,
                               static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords),
                               none.Receive()));
  }

 private:
  Ref<_Connection> connection_;
};

}  // namespace

std::unique_ptr<DatabaseConnection> OpenAdoConnection(const std::string& connectionString) {
  return std::make_unique<AdoConnection>(connectionString);
}

}  // namespace vantrel

namespace vantrel {

void CompactJetDatabase(const std::string& source, const std::string& target) {
  CLSID clsid;
  // The ProgID is looked up first, so that a missing engine gives its own message rather than a
  // creation error.
  if (FAILED(CLSIDFromProgID(L"JRO.JetEngine", &clsid))) {
    throw Failure(
        "The Jet engine (JRO.JetEngine) is not installed: the database cannot be "
        "compacted");
  }
  // JRO has no interface header: it is reached by late binding.
  IDispatch* engine = nullptr;
  CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&engine)));
  // Any failure releases the engine before it is rethrown, so both paths give up the reference
  // exactly once. The method is found by name through IDispatch at run time, and the two
  // connection texts are passed as wide strings.
  try {
    CallMethod(engine, DispIdOf(engine, L"CompactDatabase"), {ToWide(source), ToWide(target)});
  } catch (...) {
    engine->Release();
    throw;
  }
  engine->Release();
}

}  // namespace vantrel
