#pragma once
// The shell layer on the desktop: documents and links open with the
// desktop's handler; programs start as the platform layer starts them.

#include "platform/Shell.h"

class QtShell final : public ProcessShell {
public:
    bool openDocument(const QString& fileOrUrl) override;
};
