#pragma once
// The route editor.
// Built from its layout; its behaviour joins with its own work.

#include "platform/Dialog.h"
#include "resources/RouteEditorLayout.h"

namespace marvenna {

class RouteEditorScreen : public platform::Dialog {
public:
    RouteEditorScreen() : Dialog(resources::RouteEditorLayout) {}
};

}  // namespace marvenna
