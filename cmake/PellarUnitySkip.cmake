# Sources compiled one per unit in the unity builds (see PellarBuildSpeed.cmake):
# each defines a file-local name (a constant, a helper, a test fixture) that
# another source of its target defines too, or includes its own moc output.
# scripts/unity-clashes.py lists them; a renamed helper can leave the list.
pellar_unity_skip(GUI/DopeSheet DS_DopeSheetGridItem.cpp)
pellar_unity_skip(GUI/ResourceManagerGUI UI_CarbonToolBar.cpp)
pellar_unity_skip(GUI/ResourceManagerGUI/tests UI_CarbonToolBarTest.cpp)
pellar_unity_skip(GUI/StartUpDialogsUI SU_IntroductionDlg.cpp)
pellar_unity_skip(GUI/StartUpDialogsUI/tests SU_IntroductionDlgTest.cpp SU_TutorialsTest.cpp)
pellar_unity_skip(GUI/UtilitiesGUI UI_Accelerators.cpp)
pellar_unity_skip(GUI/UtilitiesGUI/tests GUT_CommandRoutingTest.cpp GUT_PopupMenuTest.cpp)
pellar_unity_skip(GUI/XmlViewBuilder VYX_StyleFactory.cpp)
pellar_unity_skip(app CPenStyleEditorDlg.cpp KVOApplication.cpp KVOApplicationDocumentGUI.cpp KVODocument.cpp
   KVOMainWindow.cpp KVOOnionSkinCommands.cpp PR_PreferencesDlg.cpp)
pellar_unity_skip(app/Views/tests KVOCanvasGLTest.cpp)
pellar_unity_skip(app/tests KUI_ViewAdaptersTest.cpp KVODocumentTest.cpp KVOEndToEndTest.cpp KVOReachTest.cpp
   KVOShortcutsAndFilesTest.cpp KVOViewCommandsTest.cpp QZColorPotsTest.cpp QZHelpTest.cpp)
pellar_unity_skip(lib/AnimationSetObjectLib AS_MediaObj.cpp AS_PegLevelBase.cpp AS_SoundLevel.cpp)
pellar_unity_skip(lib/AnimationSetObjectLib/tests AS_CompositionOrderTest.cpp AS_DopeSheetRendererTest.cpp
   AS_DopeSheetSoundCellTest.cpp AS_DrawingLevelTest.cpp AS_MediaLinkLevelTest.cpp AS_MediaManagerTest.cpp
   AS_PegDropTest.cpp AS_PegLevelTest.cpp LipSyncAlgorithmTest.cpp MMX_MediaSoundPlayerTest.cpp)
pellar_unity_skip(lib/BitmapLib BM_UtilResize.cpp)
pellar_unity_skip(lib/BitmapLib/tests BM_QYRBitmapTest.cpp BM_SystemTest.cpp)
pellar_unity_skip(lib/Canvas/tests VS_FontTest.cpp VS_ShaderTest.cpp)
pellar_unity_skip(lib/ColorManagerLib CUI_DrawHelperQt.cpp)
pellar_unity_skip(lib/ColorManagerLib/tests CM_PaletteListTest.cpp CM_PaletteTest.cpp CM_RecoverColorsTest.cpp
   CM_TintTest.cpp CUI_ColorPickerCtrlTest.cpp CUI_DrawHelperQtTest.cpp CUI_PaletteCommandTest.cpp)
pellar_unity_skip(lib/DatabaseLib DB_SaveLog.cpp)
pellar_unity_skip(lib/DopeSheetCmd DC_RemoveDrawingCommand.cpp)
pellar_unity_skip(lib/DopeSheetCmd/tests DC_MediaCommandTest.cpp DC_TemplateCommandsTest.cpp)
pellar_unity_skip(lib/DragDropLib DD_QtUtility.cpp)
pellar_unity_skip(lib/DragDropLib/Qt DD_QtDropReceiver.cpp)
pellar_unity_skip(lib/DrawToolLib DT_DrawingSelection.cpp DT_DrawingToolManagerEdit.cpp
   DT_DrawingToolManagerEvents.cpp DT_OverlayWindow.cpp DT_PenTool.cpp DT_PencilToBrush.cpp DT_PolylineTool.cpp
   DT_RepositionAllDrawingTool.cpp DT_SelectTool.cpp DT_SelectToolClipboard.cpp
   DT_SelectableLatticeManipulator.cpp DT_SelectableObjectManipulator.cpp DT_SelectionUtil.cpp
   DT_ShapeTools.cpp DT_TextTool.cpp DT_TransformManipulator.cpp)
pellar_unity_skip(lib/DrawToolLib/tests DT_SelectionOperationsTest.cpp DT_SelectionRecordTest.cpp)
pellar_unity_skip(lib/Export/tests EX_PagerowExporterTest.cpp)
pellar_unity_skip(lib/GraphicLib GR_Bezier2dIntersections.cpp GR_BezierPath2d.cpp GR_BezierPath2dFitter.cpp
   GR_BezierPath2dIntersections.cpp GR_Bitmap2Vector.cpp GR_Box2d.cpp GR_CenterLineExtractor.cpp GR_Contour.cpp
   GR_DrawingAccess.cpp GR_GeometricHashTable.cpp GR_LayerRenderer.cpp GR_PaintGaps.cpp GR_Segment2d.cpp
   GR_TextLayerDrawing.cpp GR_VectorDrawingObj.cpp)
pellar_unity_skip(lib/GraphicLib/tests GR_BezierDiscretizerTest.cpp GR_BezierPath2dFitterTest.cpp
   GR_BezierPath2dIntersectionsTest.cpp GR_BezierPath2dOperatorTest.cpp GR_BezierPath2dTest.cpp
   GR_Bitmap2VectorTest.cpp GR_BitmapDrawingObjTest.cpp GR_Box2dTest.cpp GR_CenterLineExtractorTest.cpp
   GR_ContourTest.cpp GR_JointTest.cpp GR_MergeTest.cpp GR_PaintTest.cpp GR_RenderingTest.cpp
   GR_Segment2dTest.cpp GR_StrokeModelTest.cpp GR_StrokeSplitTest.cpp GR_TextDrawingTest.cpp
   GR_TextLayerTest.cpp GR_TextLayoutTest.cpp GR_VectorDrawingObjRecordTest.cpp GR_VectorDrawingObjTest.cpp
   GR_ZVTriangulationTest.cpp)
pellar_unity_skip(lib/MultimediaExLib/tests LS_RuntimeTest.cpp MMX_TrackMixerTest.cpp)
pellar_unity_skip(lib/PortLib PL_FileUtils.cpp)
pellar_unity_skip(lib/PortLib/tests PL_LockFileTest.cpp PL_PathTest.cpp PL_ResolvedPathTest.cpp
   UT_ZipEntryReaderTest.cpp UT_ZipUnzipUtilsTest.cpp)
pellar_unity_skip(lib/SceneCmd DC_UpdateElementCommand.cpp DC_UpdatePegCommand.cpp)
pellar_unity_skip(lib/ScenePlanningCmd DC_InteractiveRotatePegCommand.cpp
   DC_InteractiveStaticTransformCommand.cpp)
pellar_unity_skip(lib/ScenePlanningObjectLib/tests MotionPathTests.cpp RetimingTests.cpp)
pellar_unity_skip(lib/ScenePlanningTools SP_CanvasRotateTool.cpp SP_CanvasScaleTool.cpp
   SP_CanvasSelectTool.cpp SP_CanvasShadowTool.cpp SP_CanvasSkewTool.cpp SP_CanvasTransformTool.cpp
   SP_CanvasZoomTool.cpp SP_PegDrawingObj.cpp SP_PickableSplinePointObj.cpp SP_SceneCanvasAdapter.cpp)
pellar_unity_skip(lib/SoftRender SR_SamplingMask.cpp)
pellar_unity_skip(lib/SoftRender/tests SR_CompositionTest.cpp SR_ShaderTest.cpp)
pellar_unity_skip(lib/Utilities QT_Handle.cpp UT_MultipleInstancesUtil.cpp)
pellar_unity_skip(lib/Utilities/tests UT_MessageHandlerTest.cpp)
