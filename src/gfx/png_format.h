// What the PNG format itself allows, for the chunk walk and the grey key.
#pragma once

// A bit depth the format has, whatever the colour type.
inline bool ValidDepth(unsigned depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}
