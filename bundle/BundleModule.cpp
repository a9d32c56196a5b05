// The plug-in bundle's shared object. Everything in it comes from the
// plug-in's and the platform's libraries; the SDK library supplies the
// exported entry points.
