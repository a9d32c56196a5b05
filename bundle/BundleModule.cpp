// The plug-in bundle's shared object. Everything in it comes from the
// plug-in's and the platform's libraries; the SDK's entry-point objects
// supply the exported entry points.
