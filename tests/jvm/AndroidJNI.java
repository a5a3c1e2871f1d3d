package com.brivano.wardlark;

import com.brivano.wardlark.test.HostLog;

/** The bridge class: the share sheet the game opens, and the game's four call-backs. */
public final class AndroidJNI {
    private AndroidJNI() {}

    public static void SaveImageAndroidJNI(String fileName) {
        HostLog.record("AndroidJNI.SaveImageAndroidJNI " + fileName);
    }

    public static native void ScaleMyView(String bannerPixels);

    public static native void isAdColonyAdAvailable();

    public static native void AdColonyVideoShown();

    public static native void saveShareCallback();
}
