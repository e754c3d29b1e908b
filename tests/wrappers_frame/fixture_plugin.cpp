// The frame's fake exposers as a plug-in's factory table: the fixture
// plug-in is the real entry and frame with these in place of the exposer classes.
#include "frame_fakes.cpp"
