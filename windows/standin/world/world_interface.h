// Between the two halves of the stand-in host under Wine: Orbiter.exe, built for Microsoft's
// binary interface with no C or C++ library, which exports the host's functions and calls the
// module's callbacks, and StandInWorld.dll, built with MinGW, which holds the stand-in world
// and the scenario runner. Only plain C functions and C types cross between them, so that
// the two compilers agree on every call. The stand-in XRSound.dll, built like Orbiter.exe,
// passes its engine's calls to the world the same way. world.def names the world's functions
// for the import library that both link with.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- The module's callbacks, as Orbiter.exe calls them ----

typedef void (*StandInInitModule)(void* instance);
typedef void (*StandInPreStep)(double simt, double simdt, double mjd);
typedef void (*StandInCloseRenderViewport)(void);
typedef void (*StandInFocusChanged)(void* newFocus, void* oldFocus);

// Orbiter.exe's part of the run: it calls each callback that the world has found in the
// module, the way the host does.
struct StandInHost {
  void (*initModule)(StandInInitModule callback, void* instance);
  void (*preStep)(StandInPreStep callback, double simt, double simdt, double mjd);
  void (*closeRenderViewport)(StandInCloseRenderViewport callback);
  void (*focusChanged)(StandInFocusChanged callback, void* newFocus, void* oldFocus);
};

// ---- What StandInWorld.dll exports ----

#ifdef STANDIN_WORLD_BUILD
#define STANDIN_WORLD_FUNCTION __declspec(dllexport)
#else
#define STANDIN_WORLD_FUNCTION __declspec(dllimport)
#endif

// Runs the scenario that the process's command line names, with the host's calls of the
// callbacks, and ends the process with the run's exit status.
STANDIN_WORLD_FUNCTION void StandInRun(const struct StandInHost* host);

// The world's answers to the host's functions that the module calls.
STANDIN_WORLD_FUNCTION void* StandInFocusObject(void);
STANDIN_WORLD_FUNCTION void* StandInVesselInterface(void* object);
STANDIN_WORLD_FUNCTION double StandInSlipAngle(const void* vessel);
STANDIN_WORLD_FUNCTION void StandInSetThrusterGroupLevel(const void* vessel, int group,
                                                         double level);
STANDIN_WORLD_FUNCTION void StandInSetControlSurfaceLevel(const void* vessel, int surface,
                                                          double level);

// The world's annotations, as the host's annotation functions pass them on: the exclusive flag
// as 0 or 1, colours as the three doubles of a VECTOR3. The end of a session, which Orbiter.exe
// meets before it calls opcCloseRenderViewport, deletes them, unless the scenario's host keeps
// them.
STANDIN_WORLD_FUNCTION void* StandInCreateAnnotation(int32_t exclusive, double size,
                                                     const double* colour);
STANDIN_WORLD_FUNCTION void StandInAnnotationSetText(void* note, const char* text);
STANDIN_WORLD_FUNCTION void StandInAnnotationSetPos(void* note, double x1, double y1, double x2,
                                                    double y2);
STANDIN_WORLD_FUNCTION void StandInAnnotationSetSize(void* note, double size);
STANDIN_WORLD_FUNCTION void StandInAnnotationSetColour(void* note, const double* colour);
STANDIN_WORLD_FUNCTION int32_t StandInDelAnnotation(void* note);
STANDIN_WORLD_FUNCTION void StandInEndAnnotationSession(void);

// For the stand-in OrbiterSound.dll, which finds them in the loaded StandInWorld.dll: the
// world's function for an entry point of the sound library, null when the library in the
// world lacks it, and the answer to a load that found no wave file.
STANDIN_WORLD_FUNCTION void* StandInSoundEntry(const char* name);
STANDIN_WORLD_FUNCTION int32_t StandInMissingWave(int32_t id, int32_t slot, const char* fileName,
                                                  int32_t flag);

// For the stand-in XRSound.dll, which links with them as Orbiter.exe does: the world's engine
// request, which gives the serial number of this session's engine (0 for none), and the
// answers of the engine with that serial number. Bools cross as 0 or 1, the volume as the bits
// of the float it was, so that the world formats the very value the module passed. A load in a
// run that requires the voices is refused when the file is not below the working directory.
STANDIN_WORLD_FUNCTION int32_t StandInXRSoundEngineRequest(const char* moduleName);
STANDIN_WORLD_FUNCTION int32_t StandInXRSoundLoadWav(int32_t engine, int32_t soundID,
                                                     const char* fileName, int32_t playbackType);
STANDIN_WORLD_FUNCTION int32_t StandInXRSoundPlayWav(int32_t engine, int32_t soundID, int32_t loop,
                                                     uint32_t volumeBits);
STANDIN_WORLD_FUNCTION int32_t StandInXRSoundStopWav(int32_t engine, int32_t soundID);
// Any other method, by name, with its sound id or none (null): a fault of the module's.
STANDIN_WORLD_FUNCTION void StandInXRSoundOtherMethod(int32_t engine, const char* method,
                                                      const int32_t* soundID);

#ifdef __cplusplus
}  // extern "C"
#endif
