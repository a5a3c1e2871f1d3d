package com.brivano.wardlark.test;

/** Looks into the running game, and drives the engine's host bridge directly. */
public final class Probe {
    private Probe() {}

    /** The trace so far, one event a line ("0.500 scene MainScreen"). */
    public static native String nativeTrace();

    /** A stored setting as a float; bools read 0 or 1. */
    public static native float nativeSettingFloat(String key);

    /** One call through the host bridge (void when the signature returns V); arg may be null
     * for none. What the bridge answered: false when it skipped the call. */
    public static native boolean nativeHostCall(String classPath, String method, String signature,
            String arg, boolean onNativeThread);
}
