package com.brivano.wardlark;

/** The renderer's natives: it loads the game's library, starts the game and drives frames. */
public final class WardlarkRenderer {
    static {
        System.loadLibrary("wardlark_jni");
    }

    private WardlarkRenderer() {}

    /** The writable folder and the device language, before the first nativeInit. */
    public static native void nativeConfigure(String dataDir, String deviceLanguage);

    /** Each time the drawing surface is created; the first call starts the game. */
    public static native void nativeInit(int width, int height);

    /** One frame. */
    public static native void nativeStep();
}
