// The host's functions that plug-ins call, as the stand-in Orbiter.exe declares and exports
// them: the ones Yawkeep uses, declared as the host declares them. The compiler derives each
// exported name and calling convention from these declarations, for Microsoft's binary
// interface: __cdecl for the free functions, __thiscall for the VESSEL methods.
#pragma once

#define ORBITER_API __declspec(dllexport)

typedef void* OBJHANDLE;

enum THGROUP_TYPE { THGROUP_YAW_NEGATIVE = 5, THGROUP_YAW_POSITIVE = 6 };

enum AIRCTRL_TYPE { AIRCTRL_RUDDER = 1 };

// A vessel as plug-ins see it. The stand-in's VESSEL is the world's record of the vessel
// itself: the pointer that oapiGetVesselInterface hands out is the world's.
class VESSEL {
 public:
  VESSEL() = delete;

  ORBITER_API double GetSlipAngle() const;
  ORBITER_API void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const;
  ORBITER_API void SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const;
};

ORBITER_API OBJHANDLE oapiGetFocusObject();
ORBITER_API VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
