#pragma once

// One export format: what the export dialogs offer the user.
// TODO(Export): the movie, image-sequence, strip-page and SWF exporters.
class EX_ExporterBase
{
public:
    virtual ~EX_ExporterBase() = default;
};
