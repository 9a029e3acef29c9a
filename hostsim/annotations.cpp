#include "hostsim/annotations.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hostsim/world.h"

namespace hostsim {
namespace {

constexpr const char* kHostName = "Orbiter.exe";

// A note's text as the host copies it; longer texts are cut.
constexpr std::size_t kTextRoom = 64;
// More live notes than this are kept no longer, each extra one a fault already.
constexpr std::size_t kNoteRoom = 8;

struct Note {
  int serial = 0;
  std::array<char, kTextRoom> text{};
  Rgb colour{};  // as created, or as set last
};

// Fixed room rather than containers, so that a call with tracing off allocates nothing, as the
// host's would not on the module's account.
struct Host {
  AnnotationHost kind = AnnotationHost::Graphics;
  void* module = nullptr;
  std::array<Note, kNoteRoom> live{};  // in the order handed out
  std::size_t liveCount = 0;
  int handedOut = 0;
};

Host& host() {
  static Host instance;
  return instance;
}

// A token for the host's module on Linux, where no process module stands for the host.
char linuxHostModule;

// Handles are the serial numbers, shifted clear of null and of small integers.
constexpr std::uintptr_t kHandleBase = 0x7E570000;
constexpr std::uintptr_t kHandleStride = 16;

void* HandleOf(int serial) {
  return reinterpret_cast<void*>(kHandleBase + static_cast<std::uintptr_t>(serial) * kHandleStride);
}

// The serial number of a handle the host gave; 0 for any other.
int SerialOf(const void* note) {
  const auto value = reinterpret_cast<std::uintptr_t>(note);
  if (value <= kHandleBase || (value - kHandleBase) % kHandleStride != 0) {
    return 0;
  }
  const std::uintptr_t serial = (value - kHandleBase) / kHandleStride;
  return serial <= static_cast<std::uintptr_t>(host().handedOut) ? static_cast<int>(serial) : 0;
}

std::string NameOf(const void* note) {
  if (!note) {
    return "null";
  }
  const int serial = SerialOf(note);
  return serial ? "note" + std::to_string(serial) : "(a handle the host never gave)";
}

Note* LiveNote(const void* note) {
  const int serial = SerialOf(note);
  for (std::size_t i = 0; serial != 0 && i < host().liveCount; ++i) {
    if (host().live[i].serial == serial) {
      return &host().live[i];
    }
  }
  return nullptr;
}

// The call's text is made only where it is kept, so that with tracing off and the module
// behaving a call formats nothing.
template <typename CallText>
void Trace(const CallText& call) {
  if (Tracing()) {
    Record(CallKind::Annotation, call());
  }
}

// The live annotation of the handle; a fault for any other, which in the host is freed memory.
template <typename CallText>
Note* Addressed(const void* note, const CallText& call) {
  Note* live = LiveNote(note);
  if (!live) {
    RecordFault(call() + (SerialOf(note) ? " on an annotation that a session's close deleted"
                                         : " on a handle the host never gave"));
  }
  return live;
}

bool Fraction(double value) { return value >= 0.0 && value <= 1.0; }

std::string Colour(const double* colour) {
  return "(" + FormatNumber(colour[0]) + ", " + FormatNumber(colour[1]) + ", " +
         FormatNumber(colour[2]) + ")";
}

template <typename CallText>
void CheckColour(const double* colour, const CallText& call) {
  if (!Fraction(colour[0]) || !Fraction(colour[1]) || !Fraction(colour[2])) {
    RecordFault(call() + ": a colour outside 0 to 1");
  }
}

void Remove(Note* note) {
  Host& h = host();
  const auto at = static_cast<std::size_t>(note - h.live.data());
  for (std::size_t i = at; i + 1 < h.liveCount; ++i) {
    h.live[i] = h.live[i + 1];
  }
  --h.liveCount;
}

}  // namespace

void SetAnnotationHost(AnnotationHost kind) { host().kind = kind; }

void ResetAnnotations() { host() = Host{}; }

void* HostModule(void* module) {
  host().module = module ? module : &linuxHostModule;
  Trace([] { return std::string("GetModuleHandleA(NULL) = ") + kHostName; });
  return host().module;
}

bool IsHostModule(const void* module) { return module && module == host().module; }

void* HostExport(const char* name, void* exported) {
  void* function = host().kind == AnnotationHost::Without ? nullptr : exported;
  Trace([&] {
    return std::string("GetProcAddress(") + kHostName + ", " + PlainName(name) +
           ") = " + (function ? "found" : "null");
  });
  return function;
}

std::string PlainName(const char* name) {
  const std::string text = name ? name : "";
  const auto end = text.find("@@");
  return text.size() > 1 && text[0] == '?' && end != std::string::npos ? text.substr(1, end - 1)
                                                                       : text;
}

void EndAnnotationSession() {
  if (host().kind != AnnotationHost::Keeping) {
    host().liveCount = 0;
  }
}

void* CreateAnnotation(bool exclusive, double size, const double* colour) {
  const auto call = [&] {
    return std::string("oapiCreateAnnotation(") + (exclusive ? "true" : "false") + ", " +
           FormatNumber(size) + ", " + Colour(colour) + ")";
  };
  CheckColour(colour, call);
  Host& h = host();
  void* note = nullptr;
  if (h.kind != AnnotationHost::Console) {
    if (h.liveCount > 0) {
      RecordFault(call() + ": a second live annotation, beside " +
                  NameOf(HandleOf(h.live[h.liveCount - 1].serial)));
    }
    note = HandleOf(++h.handedOut);
    if (h.liveCount < h.live.size()) {
      h.live[h.liveCount++] = Note{h.handedOut, {}, {colour[0], colour[1], colour[2]}};
    }
  }
  Trace([&] { return call() + " = " + NameOf(note); });
  return note;
}

void AnnotationSetText(void* note, const char* text) {
  const auto call = [&] {
    return "oapiAnnotationSetText(" + NameOf(note) + ", " +
           (text ? "\"" + std::string(text) + "\"" : std::string("null")) + ")";
  };
  if (!text) {
    RecordFault(call() + ": a null text, which older hosts do not test for");
  }
  if (Note* live = Addressed(note, call); live && text) {
    std::snprintf(live->text.data(), live->text.size(), "%s", text);
  }
  Trace(call);
}

void AnnotationSetPos(void* note, double x1, double y1, double x2, double y2) {
  const auto call = [&] {
    return "oapiAnnotationSetPos(" + NameOf(note) + ", " + FormatNumber(x1) + ", " +
           FormatNumber(y1) + ", " + FormatNumber(x2) + ", " + FormatNumber(y2) + ")";
  };
  if (!Fraction(x1) || !Fraction(y1) || !Fraction(x2) || !Fraction(y2) || !(x1 < x2) ||
      !(y1 < y2)) {
    RecordFault(call() + ": a box beyond the window's fractions, or not x1 < x2 and y1 < y2");
  }
  Addressed(note, call);
  Trace(call);
}

void AnnotationSetSize(void* note, double size) {
  const auto call = [&] {
    return "oapiAnnotationSetSize(" + NameOf(note) + ", " + FormatNumber(size) + ")";
  };
  Addressed(note, call);
  Trace(call);
}

void AnnotationSetColour(void* note, const double* colour) {
  const auto call = [&] {
    return "oapiAnnotationSetColour(" + NameOf(note) + ", " + Colour(colour) + ")";
  };
  CheckColour(colour, call);
  if (Note* live = Addressed(note, call)) {
    live->colour = {colour[0], colour[1], colour[2]};
  }
  Trace(call);
}

bool DelAnnotation(void* note) {
  Note* live = LiveNote(note);
  const bool deleted = live != nullptr;
  if (live) {
    Remove(live);
  }
  Trace(
      [&] { return "oapiDelAnnotation(" + NameOf(note) + ") = " + (deleted ? "true" : "false"); });
  return deleted;
}

int LiveAnnotations() { return static_cast<int>(host().liveCount); }

std::string ShownText() {
  const Host& h = host();
  return h.liveCount == 0 ? "" : std::string(h.live[h.liveCount - 1].text.data());
}

std::optional<Rgb> ShownColour() {
  const Host& h = host();
  return h.liveCount == 0 ? std::nullopt : std::optional<Rgb>(h.live[h.liveCount - 1].colour);
}

bool ShownTextHas(const char* words) {
  const Host& h = host();
  return h.liveCount > 0 && std::strstr(h.live[h.liveCount - 1].text.data(), words) != nullptr;
}

}  // namespace hostsim
