#pragma once
#include <unknwn.h>
#include <windows.h>

#include <string>

// What the stand-in control shares with its module: the call log and the object count.
namespace fake_flash {

void Log(const std::wstring& line);
void ObjectCreated();
void ObjectDestroyed();
HINSTANCE Module();
HRESULT CreateControl(REFIID iid, void** out);

}  // namespace fake_flash
