#pragma once
// Start-up and tear-down report each step (palette object created or released, screen created
// or destroyed, loader run) to an observer when one is installed; the program installs none.
// Tests use it to check the order of the steps.

#include <string_view>

namespace marvenna {

class LifecycleObserver {
public:
    virtual void onStep(std::string_view step) = 0;

protected:
    ~LifecycleObserver() = default;
};

extern LifecycleObserver* lifecycleObserver;

inline void ReportStep(std::string_view step) {
    if (lifecycleObserver != nullptr) lifecycleObserver->onStep(step);
}

}  // namespace marvenna
