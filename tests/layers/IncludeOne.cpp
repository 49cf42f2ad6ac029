// The layer checks compile this with one header named on the command line and
// one layer's include path: it compiles exactly when that layer reaches the header.
#include PELLORIN_LAYER_HEADER
