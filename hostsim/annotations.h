// The host's annotations in the stand-in world: the host's own module, in which the module
// looks the annotation functions up, and the annotations it hands out, each a line of text in
// the render window. Every look-up and every call is traced with its arguments; what no host
// allows is a fault: a call on an annotation that a session's close deleted, or on a handle the
// host never gave (which in the host is freed or foreign memory), a second live annotation, a
// null text, and a colour or box outside the window's fractions.
//
// Handles are tokens that name the annotation ("note1", "note2", ... in the order handed out
// since the world was reset); the module never reads through them.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace hostsim {

// What the host offers.
enum class AnnotationHost {
  Graphics,  // the six functions, and a graphics client: oapiCreateAnnotation hands out one
  Console,   // the six functions, but no graphics client: oapiCreateAnnotation answers null
  Without,   // a host that exports none of the six, as older ones may
  Keeping,   // as Graphics, but the session's close leaves its annotations alive
};

// The host for the calls from here on; the world's reset makes it Graphics, with none handed out.
void SetAnnotationHost(AnnotationHost host);
void ResetAnnotations();

// The host's own module, as GetModuleHandleA(NULL) answers it, traced. module is the handle
// that the host's process gives (null on Linux, where the world gives a token of its own).
void* HostModule(void* module);
bool IsHostModule(const void* module);
// The answer to GetProcAddress on the host's module, traced under the function's plain name:
// exported, or null when the host lacks the annotation functions.
void* HostExport(const char* name, void* exported);
// The plain name of a function under Microsoft's decorated name ("?name@@..."): the same in
// both builds of the host, for trace lines. A name without decoration stays as it is.
std::string PlainName(const char* name);

// The end of a simulation session, which the host meets before the module's
// opcCloseRenderViewport: every annotation is deleted, unless the host keeps them.
void EndAnnotationSession();

// The host's answers. Colours are the three doubles of a VECTOR3.
void* CreateAnnotation(bool exclusive, double size, const double* colour);
void AnnotationSetText(void* note, const char* text);
void AnnotationSetPos(void* note, double x1, double y1, double x2, double y2);
void AnnotationSetSize(void* note, double size);
void AnnotationSetColour(void* note, const double* colour);
bool DelAnnotation(void* note);

// A colour's red, green and blue, each from 0 to 1.
using Rgb = std::array<double, 3>;

// The annotations alive now, and the text of the last one handed out ("" for none) with its
// colour, as created or as set last (none when none is alive): what the window shows.
int LiveAnnotations();
std::string ShownText();
std::optional<Rgb> ShownColour();
// Whether the text shown holds these words; unlike ShownText, it allocates nothing, for a caller
// that asks at every step.
bool ShownTextHas(const char* words);

}  // namespace hostsim
