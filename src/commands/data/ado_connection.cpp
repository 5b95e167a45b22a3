#include "commands/data/ado_connection.h"

#include <windows.h>

#include <vector>

#include "platform/dispatch.h"
#include "platform/text.h"

namespace vantrel {
namespace {

constexpr int kAdUseClient = 3;
constexpr int kAdOpenKeyset = 1;
constexpr int kAdLockOptimistic = 3;
constexpr int kAdCmdText = 1;

// An owned IDispatch reference.
class Object {
 public:
  explicit Object(IDispatch* object = nullptr) : object_(object) {}
  ~Object() {
    if (object_) object_->Release();
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static Object Create(const wchar_t* progId) {
    CLSID clsid;
    CheckResult(CLSIDFromProgID(progId, &clsid));
    IDispatch* object = nullptr;
    CheckResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                 reinterpret_cast<void**>(&object)));
    return Object(object);
  }
  // The object a property or method result holds.
  static Object From(Variant value) {
    if (value.Type() != VT_DISPATCH || value.Get()->pdispVal == nullptr) {
      throw ProviderError("The provider returned no object");
    }
    value.Get()->pdispVal->AddRef();
    return Object(value.Get()->pdispVal);
  }
  Object(Object&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }

  IDispatch* get() const { return object_; }
  Variant Get(const wchar_t* name) const { return GetProperty(object_, DispIdOf(object_, name)); }
  void Put(const wchar_t* name, const Variant& value) const {
    PutProperty(object_, DispIdOf(object_, name), value);
  }
  Variant Call(const wchar_t* name, std::vector<Variant> args = {}) const {
    return CallMethod(object_, DispIdOf(object_, name), std::move(args));
  }

 private:
  IDispatch* object_;
};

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
  if (value.Type() == (VT_ARRAY | VT_UI1)) {
    SAFEARRAY* array = value.Get()->parray;
    void* data = nullptr;
    CheckResult(SafeArrayAccessData(array, &data));
    const std::string bytes(static_cast<const char*>(data), array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return bytes;
  }
  return ToAnsi(value.ToText());
}

// Provider errors arrive as automation failures; they become the data layer's failure.
template <typename Work>
auto Guarded(Work work) {
  try {
    return work();
  } catch (const ComError& error) {
    throw ProviderError(error.message());
  }
}

class AdoConnection : public DatabaseConnection {
 public:
  explicit AdoConnection(const std::string& connectionString)
      : connection_(Guarded([] { return Object::Create(L"ADODB.Connection"); })) {
    Guarded([&] {
      connection_.Call(L"Open", {ToWide(connectionString)});
      return 0;
    });
  }
  ~AdoConnection() override {
    try {
      connection_.Call(L"Close");
    } catch (const ComError&) {
    }
  }

  ResultSet Select(const std::string& sql) override {
    return Guarded([&] {
      Object records = Object::Create(L"ADODB.Recordset");
      records.Put(L"CursorLocation", Variant(kAdUseClient));
      records.Call(L"Open", {ToWide(sql), DispatchValue(connection_.get()), Variant(kAdOpenKeyset),
                             Variant(kAdLockOptimistic), Variant(kAdCmdText)});
      Object fields = Object::From(records.Get(L"Fields"));
      const int count = fields.Get(L"Count").ToInt();
      std::vector<Object> columns;
      std::vector<std::string> names;
      for (int i = 0; i < count; ++i) {
        columns.push_back(Object::From(fields.Call(L"Item", {Variant(i)})));
        names.push_back(ToAnsi(columns.back().Get(L"Name").ToText()));
      }
      ResultSet set(std::move(names));
      while (!records.Get(L"EOF").ToBool()) {
        std::vector<Cell> row;
        for (const Object& column : columns) row.push_back(CellOf(column.Get(L"Value")));
        set.AddRow(std::move(row));
        records.Call(L"MoveNext");
      }
      return set;
    });
  }

  void Execute(const std::string& sql) override {
    Guarded([&] {
      connection_.Call(L"Execute", {ToWide(sql)});
      return 0;
    });
  }

 private:
  Object connection_;
};

}  // namespace

std::unique_ptr<DatabaseConnection> OpenAdoConnection(const std::string& connectionString) {
  return std::make_unique<AdoConnection>(connectionString);
}

}  // namespace vantrel

namespace vantrel {

void CompactJetDatabase(const std::string& source, const std::string& target) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"JRO.JetEngine", &clsid))) {
    throw Failure(
        "The Jet engine (JRO.JetEngine) is not installed: the database cannot be "
        "compacted");
  }
  Object engine = Object::Create(L"JRO.JetEngine");
  engine.Call(L"CompactDatabase", {ToWide(source), ToWide(target)});
}

}  // namespace vantrel
