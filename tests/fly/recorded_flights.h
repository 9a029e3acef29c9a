// The flights on the rig's defaults with every sample kept, flown once for the test program,
// for the tests that look at the flights step by step.
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "flight.h"
#include "hostsim/scratch_directory.h"

namespace flytest {

class RecordedSamples : public fly::SampleSink {
 public:
  void Take(DamperMode mode, const fly::Sample& sample) override {
    samples_[mode].push_back(sample);
  }
  const std::vector<fly::Sample>& Of(DamperMode mode) const { return samples_.at(mode); }

  // Hands every kept sample, mode by mode in the flown order, to another sink.
  void Replay(fly::SampleSink& sink) const {
    for (DamperMode mode : fly::FlownModes()) {
      for (const fly::Sample& sample : Of(mode)) {
        sink.Take(mode, sample);
      }
    }
  }

 private:
  std::map<DamperMode, std::vector<fly::Sample>> samples_;
};

struct RecordedFlights {
  std::vector<fly::FlightResult> results;
  RecordedSamples samples;

  const fly::FlightResult& Result(DamperMode mode) const {
    const auto it =
        std::find_if(results.begin(), results.end(),
                     [mode](const fly::FlightResult& result) { return result.mode == mode; });
    if (it == results.end()) {
      throw std::out_of_range(std::string("not flown: ") + fly::ModeName(mode));
    }
    return *it;
  }
};

inline const RecordedFlights& DefaultFlights() {
  static const RecordedFlights* const flights = [] {
    auto* recorded = new RecordedFlights;
    const hostsim::ScratchDirectory scratch;
    recorded->results = fly::FlyEveryMode(fly::FlightSettings{}, &recorded->samples);
    return recorded;
  }();
  return *flights;
}

}  // namespace flytest
