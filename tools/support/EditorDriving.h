// The editor driven by hand, for the PNG render tool and the editor's suites: the squeeze set as the
// host would, the meters fed one audio block at a time, the scene's state read and the editor's own
// components found.
#pragma once

#include "audio/SqueezeParameterInfo.h"
#include "editor/TessockEditor.h"

namespace tessock::toolsupport
{
/** The scene's state as the last tick left it. */
inline const editor::SceneState& state (const editor::TessockEditor& e) { return e.sceneModel().state(); }

/** The editor's one child of type T, or null (the editor's own components are its children). */
template <typename T>
T* child (editor::TessockEditor& e)
{
    for (auto* c : e.getChildren())
        if (auto* found = dynamic_cast<T*> (c))
            return found;
    return nullptr;
}

inline void setSqueeze (TessockProcessor& p, float value)
{
    auto* parameter = p.parameters.getParameter (SqueezeParameterInfo::id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** One audio block's worth of meters: a gain reduction and input/output peaks (linear). */
inline void feed (TessockProcessor& p, float reductionDb, float inputPeak = 0.5f, float outputPeak = 0.5f)
{
    p.peakReductionDb.store (reductionDb);
    p.peakInput.store (inputPeak);
    p.peakOutput.store (outputPeak);
    p.blockCounter.fetch_add (1);
}
} // namespace tessock::toolsupport
