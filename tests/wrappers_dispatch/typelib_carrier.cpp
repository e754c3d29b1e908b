// A module whose only content is the wrappers type library, as resource
// TYPELIB 1: it stands for the plug-in's own file in the dispatch tests.
