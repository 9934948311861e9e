#pragma once

// The options of one rendering pass.
struct SR_Options
{
    // Scan conversion computes the partial edge segments inside each row.
    bool m_edgeAntiAliasing = true;
    // Bitmap shaders read filtered textures.
    bool m_filteredTextures = false;
    // Targets with an alpha channel receive un-premultiplied colour and the
    // coverage as alpha.
    bool m_alphaOutput = false;
};
