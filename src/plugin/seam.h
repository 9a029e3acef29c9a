// The seam: every function the module calls outside itself, declared by its real name.
//
// What the module is linked with decides who answers. In the Windows build the host's
// functions resolve to the exports of Orbiter.exe and the rest to the system DLLs; on Linux
// the stand-in host defines them all. No other file of the module knows which.
#pragma once

// ---- The host's plug-in interface ------------------------------------------------------------
// Only what the module uses. This part includes no system header, so it can be compiled alone.
//
// Orbiter.exe is built with Microsoft's compiler and exports these functions under that
// compiler's decorated names, the VESSEL methods as const member functions. GCC decorates names
// its own way, so in the Windows build each declaration carries the host's name as an assembler
// label, quoted for the '?' and '@' in it. The 32-bit host (x86) and the 64-bit one (x64)
// decorate pointers and member functions differently, so each declaration names both, and
// _WIN64 picks the one of the build. The calling convention needs no label: on x86 MinGW's GCC
// gives member functions thiscall, as Microsoft's compiler does, and x64 has only one. The name
// check defines YAWKEEP_NAME_CHECK and compiles this part alone for Microsoft's target: without
// the labels the compiler derives every name from the declaration itself, and the check
// compares those names with what the DLL imports. The import library for Orbiter.exe is made
// from the labels of the build's set.
#if defined(YAWKEEP_NAME_CHECK)
#define YAWKEEP_HOST_IMPORT __declspec(dllimport)
#define YAWKEEP_HOST_NAME(x86, x64)
#elif defined(_WIN64)
#define YAWKEEP_HOST_IMPORT
#define YAWKEEP_HOST_NAME(x86, x64) __asm__("\"" x64 "\"")
#elif defined(_WIN32)
#define YAWKEEP_HOST_IMPORT
#define YAWKEEP_HOST_NAME(x86, x64) __asm__("\"" x86 "\"")
#else
#define YAWKEEP_HOST_IMPORT
#define YAWKEEP_HOST_NAME(x86, x64)
#endif

// Opaque handle of a simulation object.
typedef void* OBJHANDLE;

// Thruster groups. The module uses only the two yaw attitude groups, which it fires one
// against the other: group 5 takes a negative yaw command, group 6 a positive one.
enum THGROUP_TYPE { THGROUP_YAW_NEGATIVE = 5, THGROUP_YAW_POSITIVE = 6 };

// Aerodynamic control surfaces. The module drives only the rudder.
enum AIRCTRL_TYPE { AIRCTRL_RUDDER = 1 };

// The host's vessel interface. The host owns every instance; the module only calls these
// three const methods on the pointer that oapiGetVesselInterface returned in the same step.
class VESSEL {
 public:
  // Sideslip angle in radians.
  YAWKEEP_HOST_IMPORT double GetSlipAngle() const
      YAWKEEP_HOST_NAME("?GetSlipAngle@VESSEL@@QBENXZ", "?GetSlipAngle@VESSEL@@QEBANXZ");
  // Level of every thruster in the group, 0 to 1.
  YAWKEEP_HOST_IMPORT void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const
      YAWKEEP_HOST_NAME("?SetThrusterGroupLevel@VESSEL@@QBEXW4THGROUP_TYPE@@N@Z",
                        "?SetThrusterGroupLevel@VESSEL@@QEBAXW4THGROUP_TYPE@@N@Z");
  // Deflection of the control surface, -1 to 1.
  YAWKEEP_HOST_IMPORT void SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const
      YAWKEEP_HOST_NAME("?SetControlSurfaceLevel@VESSEL@@QBEXW4AIRCTRL_TYPE@@N@Z",
                        "?SetControlSurfaceLevel@VESSEL@@QEBAXW4AIRCTRL_TYPE@@N@Z");
};

// The object that has the input focus, or null.
YAWKEEP_HOST_IMPORT OBJHANDLE oapiGetFocusObject()
    YAWKEEP_HOST_NAME("?oapiGetFocusObject@@YAPAXXZ", "?oapiGetFocusObject@@YAPEAXXZ");
// The vessel interface of an object, or null when the object is no vessel.
YAWKEEP_HOST_IMPORT VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel)
    YAWKEEP_HOST_NAME("?oapiGetVesselInterface@@YAPAVVESSEL@@PAX@Z",
                      "?oapiGetVesselInterface@@YAPEAVVESSEL@@PEAX@Z");

// ---- The host's annotations, looked up rather than imported ------------------------------------
// The host's means of a line of text in its render window. Orbiter 2010 may lack them, and a
// DLL that imports a function its host does not export is not loaded at all, so the module
// never calls these by name: it looks each up in the host's own module with GetProcAddress,
// under the name of the build below, and calls it through a pointer of its type. Declared
// here all the same, so that the name check derives their names from the declarations.

// Opaque handle of an annotation; the host owns it and deletes it when the session closes.
typedef void* NOTEHANDLE;

// A colour, red, green and blue from 0 to 1. Microsoft's compiler names the unnamed union by
// its typedef, so the names below say "union VECTOR3".
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
typedef union {
  double data[3];
  struct {
    double x, y, z;
  };
} VECTOR3;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A new annotation of relative size (1 is standard) and colour; null without a graphics client.
// exclusive is not used.
YAWKEEP_HOST_IMPORT NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size,
                                                    const VECTOR3& col);
// Copies the text into the annotation.
YAWKEEP_HOST_IMPORT void oapiAnnotationSetText(NOTEHANDLE hNote, char* note);
// The box of the text in fractions of the window, (0, 0) top left, x1 < x2, y1 < y2.
YAWKEEP_HOST_IMPORT void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2,
                                              double y2);
YAWKEEP_HOST_IMPORT void oapiAnnotationSetSize(NOTEHANDLE hNote, double size);
YAWKEEP_HOST_IMPORT void oapiAnnotationSetColour(NOTEHANDLE hNote, const VECTOR3& col);
// Deletes the annotation; false when the host holds none under the handle.
YAWKEEP_HOST_IMPORT bool oapiDelAnnotation(NOTEHANDLE hNote);

// The types of the pointers that the module calls them through.
typedef decltype(&oapiCreateAnnotation) CreateAnnotationFunction;
typedef decltype(&oapiAnnotationSetText) AnnotationSetTextFunction;
typedef decltype(&oapiAnnotationSetPos) AnnotationSetPosFunction;
typedef decltype(&oapiAnnotationSetSize) AnnotationSetSizeFunction;
typedef decltype(&oapiAnnotationSetColour) AnnotationSetColourFunction;
typedef decltype(&oapiDelAnnotation) DelAnnotationFunction;

// The names the host exports them under, for GetProcAddress: those of the 32-bit hosts (and of
// the Linux stand-in host), or of the 64-bit one. The name check compares them with the names
// that Microsoft's compiler gives the declarations above.
#if defined(_WIN64)
#define YAWKEEP_LOOKUP_NAME(x86, x64) x64
#else
#define YAWKEEP_LOOKUP_NAME(x86, x64) x86
#endif
constexpr const char* kCreateAnnotationName =
    YAWKEEP_LOOKUP_NAME("?oapiCreateAnnotation@@YAPAX_NNABTVECTOR3@@@Z",
                        "?oapiCreateAnnotation@@YAPEAX_NNAEBTVECTOR3@@@Z");
constexpr const char* kAnnotationSetTextName = YAWKEEP_LOOKUP_NAME(
    "?oapiAnnotationSetText@@YAXPAXPAD@Z", "?oapiAnnotationSetText@@YAXPEAXPEAD@Z");
constexpr const char* kAnnotationSetPosName = YAWKEEP_LOOKUP_NAME(
    "?oapiAnnotationSetPos@@YAXPAXNNNN@Z", "?oapiAnnotationSetPos@@YAXPEAXNNNN@Z");
constexpr const char* kAnnotationSetSizeName =
    YAWKEEP_LOOKUP_NAME("?oapiAnnotationSetSize@@YAXPAXN@Z", "?oapiAnnotationSetSize@@YAXPEAXN@Z");
constexpr const char* kAnnotationSetColourName =
    YAWKEEP_LOOKUP_NAME("?oapiAnnotationSetColour@@YAXPAXABTVECTOR3@@@Z",
                        "?oapiAnnotationSetColour@@YAXPEAXAEBTVECTOR3@@@Z");
constexpr const char* kDelAnnotationName =
    YAWKEEP_LOOKUP_NAME("?oapiDelAnnotation@@YA_NPAX@Z", "?oapiDelAnnotation@@YA_NPEAX@Z");

// ---- Windows ----------------------------------------------------------------------------------

#if defined(YAWKEEP_NAME_CHECK)
// The name check compiles the host part alone.
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#define YAWKEEP_CALLBACK extern "C" __declspec(dllexport)
#else
extern "C" {
typedef void* HMODULE;
typedef HMODULE HINSTANCE;
typedef int (*FARPROC)();

// Key state of a virtual key: negative while the key is down.
short GetKeyState(int nVirtKey);
// A module already loaded in the process, by name; null when it is not loaded.
HMODULE GetModuleHandleA(const char* lpModuleName);
// An exported function of a loaded module, by name; null when it does not export it.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
}

enum { VK_F11 = 0x7A, VK_F12 = 0x7B, VK_RCONTROL = 0xA3 };
#define YAWKEEP_CALLBACK extern "C"
#endif
