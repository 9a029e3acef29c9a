/*
 * Turns bytes into host events and events back into bytes. The reader takes an opcode, then the
 * operands that opcode calls for, and stops at the first one cut short. It remembers the last time
 * and each vessel's last slip, so the meaning of a relative number depends on the events before
 * it. The writer must emit operands in the order the reader consumes them.
 */
#include "fuzz/host_events.h"

#include <cstring>
#include <limits>

namespace host_events {
namespace {

// The order is the byte format: moving an entry changes what saved inputs mean. Tag bytes wrap at
// TagCount, so 13 reads as 13 % 9 = 4, Same.
enum NumberTag : std::uint8_t {
  Raw,
  NotANumber,
  PlusInfinity,
  MinusInfinity,
  Same,
  Later,
  Earlier,
  Small,
  Huge,
  TagCount,
};

constexpr double kByteScale = 100.0;
constexpr double kHugeScale =
    1e306;  // a signed byte of it reaches within 30 % of the largest double

int Choice(std::uint8_t byte, int choices) { return byte % choices; }

}  // namespace

bool Reader::Byte(std::uint8_t& value) {
  if (at_ == end_) {
    return false;
  }
  value = *at_++;
  return true;
}

// On false the bytes ran out and value is left as it was.
bool Reader::Number(double previous, double& value) {
  std::uint8_t tag = 0;
  std::uint8_t byte = 0;
  if (!Byte(tag)) {
    return false;
  }
  switch (tag % TagCount) {
    case Raw: {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) {
        if (!Byte(byte)) {
          return false;
        }
        // Assembled by shifts, so the format stays little-endian whatever the machine's byte
        // order.
        bits |= static_cast<std::uint64_t>(byte) << (8 * i);
      }
      std::memcpy(&value, &bits, sizeof value);
      return true;
    }
    case NotANumber:
      value = std::numeric_limits<double>::quiet_NaN();
      return true;
    case PlusInfinity:
      value = std::numeric_limits<double>::infinity();
      return true;
    case MinusInfinity:
      value = -std::numeric_limits<double>::infinity();
      return true;
    case Same:
      value = previous;
      return true;
    case Later:
    case Earlier:
    case Small:
    case Huge:
      if (!Byte(byte)) {
        return false;
      }
      // The byte is signed here: 0xFF is -1 and gives -0.01.
      if (tag % TagCount == Small) {
        value = static_cast<std::int8_t>(byte) / kByteScale;
      } else if (tag % TagCount == Huge) {
        value = static_cast<std::int8_t>(byte) * kHugeScale;
      } else {
        // The byte is unsigned here, so a step spans 0 to 2.55. A previous NaN or infinity stays
        // as it is.
        const double step = byte / kByteScale;
        value = tag % TagCount == Later ? previous + step : previous - step;
      }
      return true;
  }
  return false;
}

// On false the event may be half filled and is not to be played.
bool Reader::Next(Event& event) {
  std::uint8_t byte = 0;
  if (!Byte(byte)) {
    return false;
  }
  event = Event{};
  event.opcode = static_cast<Opcode>(Choice(byte, static_cast<int>(Opcode::Count)));
  switch (event.opcode) {
    case Opcode::Step:
      if (!Number(simt_, event.number)) {
        return false;
      }
      // Stored only once the number is whole; a NaN time is kept too, and Same, Later and Earlier
      // then repeat it.
      simt_ = event.number;
      return true;
    case Opcode::Focus:
    case Opcode::Switch:
      if (!Byte(byte)) {
        return false;
      }
      event.choice = Choice(byte, kFocusTargets);
      return true;
    case Opcode::Slip:
    case Opcode::QueueSlip:
      if (!Byte(byte)) {
        return false;
      }
      // Reduced before use because it indexes slips_. Immediate and queued readings share one
      // previous value per vessel.
      event.choice = Choice(byte, static_cast<int>(kVessels.size()));
      if (!Number(slips_[event.choice], event.number)) {
        return false;
      }
      slips_[event.choice] = event.number;
      return true;
    case Opcode::Keys:
      return Byte(event.keys);
    case Opcode::Sound: {
      if (!Byte(byte)) {
        return false;
      }
      event.choice = Choice(byte, kSoundKinds);
      std::uint32_t id = 0;
      for (int i = 0; i < 4; ++i) {
        if (!Byte(byte)) {
          return false;
        }
        id |= static_cast<std::uint32_t>(byte) << (8 * i);
      }
      // Four 0xFF bytes give the id -1.
      event.clientId = static_cast<std::int32_t>(id);
      return true;
    }
    case Opcode::Directory:
      if (!Byte(byte)) {
        return false;
      }
      event.choice = Choice(byte, static_cast<int>(DirectoryChange::Count));
      return true;
    case Opcode::XRSound:
      if (!Byte(byte)) {
        return false;
      }
      event.choice = Choice(byte, kXRSoundKinds);
      return true;
    case Opcode::Notes:
      if (!Byte(byte)) {
        return false;
      }
      event.choice = Choice(byte, kAnnotationHosts);
      return true;
    case Opcode::Close:
    case Opcode::Init:
    case Opcode::Load:
    // Choice never yields Count; it is listed to complete the switch.
    case Opcode::Count:
      return true;
  }
  return true;
}

// Always tagged Raw, nine bytes in all, so reading it back needs no previous value.
void Writer::Number(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Byte(Raw);
  for (int i = 0; i < 8; ++i) {
    Byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
}

void Writer::Step(double simt) {
  Begin(Opcode::Step);
  Number(simt);
}

void Writer::Focus(int target) {
  Begin(Opcode::Focus);
  Byte(target);
}

void Writer::Switch(int target) {
  Begin(Opcode::Switch);
  Byte(target);
}

void Writer::Slip(int vessel, double slip, bool queued) {
  Begin(queued ? Opcode::QueueSlip : Opcode::Slip);
  Byte(vessel);
  Number(slip);
}

void Writer::Keys(std::uint8_t mask) {
  Begin(Opcode::Keys);
  Byte(mask);
}

void Writer::Sound(int kind, std::int32_t clientId) {
  Begin(Opcode::Sound);
  Byte(kind);
  // Split as unsigned, so -2 goes out as FE FF FF FF.
  const auto id = static_cast<std::uint32_t>(clientId);
  for (int i = 0; i < 4; ++i) {
    Byte(static_cast<int>((id >> (8 * i)) & 0xFF));
  }
}

void Writer::Directory(DirectoryChange change) {
  Begin(Opcode::Directory);
  Byte(static_cast<int>(change));
}

void Writer::XRSound(int kind) {
  Begin(Opcode::XRSound);
  Byte(kind);
}

void Writer::Notes(int host) {
  Begin(Opcode::Notes);
  Byte(host);
}

}  // namespace host_events
