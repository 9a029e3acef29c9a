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

// The annotations: a line of text in the render window. Plug-ins look them up by name, since
// older hosts lack them; the second build of the stand-in (STANDIN_WITHOUT_ANNOTATIONS) is
// such a host and exports none of them.
typedef void* NOTEHANDLE;

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-anonymous-struct"
#pragma clang diagnostic ignored "-Wnested-anon-types"
typedef union {
  double data[3];
  struct {
    double x, y, z;
  };
} VECTOR3;
#pragma clang diagnostic pop

#if !defined(STANDIN_WITHOUT_ANNOTATIONS)
ORBITER_API NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col);
ORBITER_API void oapiAnnotationSetText(NOTEHANDLE hNote, char* note);
ORBITER_API void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2);
ORBITER_API void oapiAnnotationSetSize(NOTEHANDLE hNote, double size);
ORBITER_API void oapiAnnotationSetColour(NOTEHANDLE hNote, const VECTOR3& col);
ORBITER_API bool oapiDelAnnotation(NOTEHANDLE hNote);
#endif
