// The fixed text of the generated project files: one raw literal per file, exactly as the file
// reads, with "\n" where the file has a line end (the text stream writes CR LF for it). TAB
// characters and trailing spaces inside the literals are part of the files: keep them.
// In the startup script, @NAME@ marks a value inserted by the writer.
#include "project/FixedFiles.h"

namespace egressa {

namespace fixed_files {

const std::string_view kDefaultMovieFile = "test.avi";
const std::string_view kDefaultMotionFile = "h:\\mocap.xsi";
// bProj/something.spj: the project descriptor.
const std::string_view kProjectFile = R"text(<?xml version="1.0" encoding="US-ASCII"?>
<!-- Do not edit this computer generated file -->
<!DOCTYPE project [
<!ELEMENT project ((AssetTypes?),(ProjectWindow?))>
<!ELEMENT AssetTypes (assetdef)*>
<!ELEMENT assetdef (subtype)*>
<!ATTLIST assetdef name CDATA #REQUIRED
                   mask CDATA #REQUIRED
                   build CDATA #IMPLIED
                   editor CDATA #IMPLIED
                   publish CDATA #IMPLIED
                   constructor CDATA #IMPLIED>
<!ELEMENT subtype (EMPTY)*>
<!ATTLIST subtype name CDATA #REQUIRED
                  build CDATA #IMPLIED
                  editor CDATA #IMPLIED
                  publish CDATA #IMPLIED
                  constructor CDATA #IMPLIED>
<!ELEMENT ProjectWindow (folder)*>
<!ELEMENT folder (asset|file|filters|folder|property)*>
<!ATTLIST folder name CDATA #REQUIRED
                 type CDATA #IMPLIED
                 path CDATA #IMPLIED
                 recursive CDATA #IMPLIED>
<!ELEMENT asset (EMPTY)*>
<!ATTLIST asset name CDATA #REQUIRED>
<!ELEMENT file (property)*>
<!ATTLIST file path CDATA #REQUIRED
               subtype CDATA #IMPLIED
               excludebuild CDATA #IMPLIED
               excludepublish CDATA #IMPLIED>
<!ELEMENT filters (asset)*>
<!ELEMENT property (EMPTY)*>
<!ATTLIST property name CDATA #REQUIRED
                   value CDATA #REQUIRED>
]>
<project>

    <AssetTypes>
        <assetdef name="Event" mask="*.evt"
            editor="yes"
            constructor="single"
        >
        </assetdef>
        <assetdef name="TypeInfo" mask="*.pti"
        >
        </assetdef>
        <assetdef name="HFSM" mask="*.hfsm"
            editor="yes"
            build="yes"
            publish="yes"
            constructor="yes"
        >
        </assetdef>
        <assetdef name="Piccolo" mask="*.pc"
            editor="yes"
            build="yes"
            publish="yes"
            constructor="yes"
        >
        </assetdef>
        <assetdef name="XSI" mask="*.xsi"
        >
            <subtype name="World" editor="yes" />
            <subtype name="Actor" editor="yes" />
        </assetdef>
        <assetdef name="ConstSet" mask="*.pcs"
            editor="yes"
            constructor="yes"
        >
        </assetdef>
    </AssetTypes>

    <ProjectWindow>
        <folder name="Content" path=".\content"
            type="import" recursive="yes">
            <filters>
                <asset name="XSI"/>
            </filters>
            <folder name="Actors">
                <folder name="Archer">
                    <file path="Archer.xsi" subtype="Actor">
                    </file>
                </folder>
                <folder name="Proxy">
                    <file path="Proxy.xsi" subtype="Actor">
                    </file>
                </folder>
                <folder name="Wall">
                    <file path="Wall.xsi" subtype="Actor">
                    </file>
                </folder>
                <folder name="Floor">
                    <file path="Floor.xsi" subtype="Actor">
                    </file>
                </folder>
            </folder>
        </folder>
        <folder name="Piccolo" path="Piccolo">
            <asset name="Piccolo"/>
            <asset name="ConstSet"/>
            <asset name="TypeInfo"/>
            <file path="crowd.pc">
            </file>
            <file path="drive_constants.pcs">
            </file>
            <file path="drive_event.pti">
            </file>
            <file path="drive_typeinfo.pti">
            </file>
            <file path="flock.pc">
            </file>
            <file path="helper.pc">
            </file>
            <file path="helperdata.pcs">
            </file>
            <file path="imgcap.pc">
            </file>
            <file path="mocap.pc">
            </file>
            <file path="piccolo.pti">
            </file>
            <file path="rtk.pc">
            </file>
            <file path="startup.pc">
            </file>
        </folder>
        <folder name="State Machines" path="StateMachines">
            <asset name="HFSM"/>
            <asset name="Event"/>
            <file path="cluster.hfsm">
            </file>
            <file path="events.evt">
            </file>
            <file path="handler.hfsm">
            </file>
        </folder>
    </ProjectWindow>


</project>
)text";

// bProj/something.sws: the project workspace (binary values as x.. hex text).
const std::string_view kWorkspace = R"text(section "WorkspaceBreakpoints"
"NumBreakpoints" (all) =(integer) 0
"Version" (all) =(integer) 2

section "WorkspaceDebuggerWndPos"
"Position" (all) =(binary) x01,x00,x00,x00,x45,x00,x00,x00,x45,x00,x00,x00,xc5,x02,x00,x00,x25,x02,x00,
x00

section "WorkspaceEditors"
"Editor0" (all) =(binary) x0a,x00,x00,x00,x73,x74,x61,x72,x74,x75,x70,x2e,x70,x63,xff,xff,xff,xff,x02,
x00,x00,x00,x00,x00,x00,x00,x9e,x02,x00,x00,xff,xff,xff,xff,xff,xff,xff,xff,
x00,x00,x00,x00,x00,x00,x00,x00,x80,x02,x00,x00,xe0,x01,x00,x00,x07,x00,x00,
x00,x50,x69,x63,x63,x6f,x6c,x6f,x08,x00,x00,x00,x2f,x50,x69,x63,x63,x6f,x6c,
x6f,x29,x00,x00,x00,x48,x3a,x5c,x62,x65,x68,x61,x76,x69,x6f,x75,x72,x5c,x45,
x78,x31,x5f,x48,x65,x6c,x6c,x6f,x5c,x50,x69,x63,x63,x6f,x6c,x6f,x5c,x73,x74,
x61,x72,x74,x75,x70,x2e,x70,x63
"Editor1" (all) =(binary) x08,x00,x00,x00,x6b,x65,x79,x2e,x68,x66,x73,x6d,xff,xff,xff,xff,x01,x00,x00,
x00,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,x00,x00,
x00,x00,xff,xff,xff,xff,x80,x02,x00,x00,xdf,x01,x00,x00,x04,x00,x00,x00,x48,
x46,x53,x4d,x0f,x00,x00,x00,x2f,x53,x74,x61,x74,x65,x20,x4d,x61,x63,x68,x69,
x6e,x65,x73,x2d,x00,x00,x00,x48,x3a,x5c,x62,x65,x68,x61,x76,x69,x6f,x75,x72,
x5c,x45,x78,x31,x5f,x48,x65,x6c,x6c,x6f,x5c,x53,x74,x61,x74,x65,x4d,x61,x63,
x68,x69,x6e,x65,x73,x5c,x6b,x65,x79,x2e,x68,x66,x73,x6d
"Editor2" (all) =(binary) x00,x00,x00,x00,x6f,x6c,x6f,x20,x01,x00,x00,x00,xa0,x00,x00,x00,x9e,x02,x00,
x00,xff,xff,xff,xff,xff,xff,xff,xff,x2e,x00,x00,x00,x2e,x00,x00,x00,xae,x02,
x00,x00,x0e,x02,x00,x00,x00,x00,x00,x00,x00,x00,x00,x00,x00,x00,x00,x00
"NumEditors" (all) =(integer) 3
"Version" (all) =(integer) 3

section "WorkspaceProjectWindow"
"FolderID0" (all) =(text) "/Content"
"FolderID1" (all) =(text) "/Content/Actors"
"FolderID2" (all) =(text) "/Content/Actors/Archer"
"FolderID3" (all) =(text) "/Content/Actors/Proxy"
"FolderID4" (all) =(text) "/Content/Actors/Floor"
"FolderID5" (all) =(text) "/Content/Actors/Wall"
"FolderID6" (all) =(text) "/Piccolo"
"FolderID7" (all) =(text) "/State Machines"
"NumFolders" (all) =(integer) 8

section "WorkspaceScriptPos"
"NumScriptPos" (all) =(integer) 1
"ScriptPos0" (all) =(binary) x01,x00,x00,x00,x2e,x00,x00,x00,x2e,x00,x00,x00,xae,x02,x00,x00,x0e,x02,x00,
x00

section "WorkspaceWatchVars"
"NumWatchVars" (all) =(integer) 0

)text";

// bProj/template.sws: the template workspace.
const std::string_view kTemplateWorkspace = R"text(section "WorkspaceBreakpoints"
"NumBreakpoints" (all) =(integer) 0
"Version" (all) =(integer) 2

section "WorkspaceEditors"
"Editor0" (all) =(binary) x08,x00,x00,x00,x63,x72,x6f,x77,x64,x2e,x70,x63,xff,xff,xff,xff,x01,x00,x00,
x00,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,xff,x00,x00,
x00,x00,x00,x00,x00,x00,xc1,x02,x00,x00,xb6,x02,x00,x00,x07,x00,x00,x00,x50,
x69,x63,x63,x6f,x6c,x6f,x08,x00,x00,x00,x2f,x50,x69,x63,x63,x6f,x6c,x6f,x44,
x00,x00,x00,x43,x3a,x5c,x52,x6f,x64,x6f,x76,x61,x7a,x61,x72,x5c,x42,x45,x48,
x41,x56,x49,x4f,x52,x5f,x31,x2e,x35,x5c,x50,x72,x6f,x6a,x65,x63,x74,x54,x65,
x6d,x70,x6c,x61,x74,x65,x73,x5c,x42,x65,x68,x61,x76,x69,x6f,x72,x5c,x50,x69,
x63,x63,x6f,x6c,x6f,x5c,x63,x72,x6f,x77,x64,x2e,x70,x63
"NumEditors" (all) =(integer) 1
"Version" (all) =(integer) 3

section "WorkspaceProjectWindow"
"FolderID0" (all) =(text) "/Piccolo"
"NumFolders" (all) =(integer) 1

section "WorkspaceScriptPos"
"NumScriptPos" (all) =(integer) 0

section "WorkspaceWatchVars"
"NumWatchVars" (all) =(integer) 0

)text";

// bProj/StateMachines/events.evt: the event catalogue.
const std::string_view kEventCatalogue = R"text(<?xml version="1.0" encoding="US-ASCII"?>
<!-- Do not edit this computer generated file -->
<!DOCTYPE events [
<!ELEMENT events (category)*>
<!ELEMENT category (event)*>
<!ATTLIST category
    name CDATA #REQUIRED
    value CDATA #REQUIRED>
<!ELEMENT event EMPTY>
<!ATTLIST event
    name CDATA #REQUIRED
    value CDATA #REQUIRED>
]>
<events>

    <category name="Drive" value="0">
        <event name="DM_ACTIVITY" value="1"/>
        <event name="DM_ACTIVITY_3DPATHPEAK" value="65544"/>
        <event name="DM_ACTIVITY_ADDED" value="65552"/>
        <event name="DM_ACTIVITY_APPROACH" value="65546"/>
        <event name="DM_ACTIVITY_COLLISION" value="65542"/>
        <event name="DM_ACTIVITY_FINISHED" value="65537"/>
        <event name="DM_ACTIVITY_FOLLOWCHANGE" value="65548"/>
        <event name="DM_ACTIVITY_IKLOCOCONTACT" value="65550"/>
        <event name="DM_ACTIVITY_IKLOCONEXTCON" value="65549"/>
        <event name="DM_ACTIVITY_IKLOCONOCONTACT" value="65551"/>
        <event name="DM_ACTIVITY_LOCOCREATED" value="65539"/>
        <event name="DM_ACTIVITY_LOCOFAILED" value="65538"/>
        <event name="DM_ACTIVITY_LOCOSTOPPED" value="65540"/>
        <event name="DM_ACTIVITY_MANIPFAILED" value="65541"/>
        <event name="DM_ACTIVITY_RECEIVECOL" value="65543"/>
        <event name="DM_ACTIVITY_REMOVED" value="65568"/>
        <event name="DM_ACTIVITY_RETREAT" value="65547"/>
        <event name="DM_ACTIVITY_TRANSDATA" value="65545"/>
        <event name="DM_KEYBOARD_KEYDOWN" value="131073"/>
        <event name="DM_KEYBOARD_KEYUP" value="131074"/>
        <event name="DM_MOUSE_LDOWN" value="196610"/>
        <event name="DM_MOUSE_LUP" value="196611"/>
        <event name="DM_MOUSE_MDOWN" value="196612"/>
        <event name="DM_MOUSE_MOVE" value="196609"/>
        <event name="DM_MOUSE_MUP" value="196613"/>
        <event name="DM_MOUSE_RDOWN" value="196614"/>
        <event name="DM_MOUSE_RUP" value="196615"/>
        <event name="DM_PING" value="123"/>
        <event name="DM_SKILL_EVENT" value="262144"/>
        <event name="DM_CROWD_PFD" value="327680"/>
        <event name="DM_CROWD_SKIP" value="327681"/>
    </category>


</events>
)text";

// bProj/Piccolo/helperdata.pcs: DM_PING, the same value as in the event catalogue.
const std::string_view kHelperConstants = R"text(const DM_PING = 123;
)text";

// bProj/Piccolo/drive_event.pti: type information of the class Event.
const std::string_view kDriveEventTypes = R"text(<?xml version="1.0" encoding="US-ASCII"?>
<!-- Do not edit this computer generated file -->
<typeinfo>
    <class name="Event">
        <property name="msg"/>
        <property name="data"/>
        <property name="object"/>
    </class>
</typeinfo>
)text";

// bProj/Piccolo/startup.pc, lines 1 to 65 (line 30 is two TABs).
const std::string_view kStartupHead = R"text(use constants "drive_constants";
function main() {
	engine.RunScript("rtk", nil);
	engine.LoadWorld("world.xsi");
	global var world = engine.GetCurrentWorld();
	global var FAR = new DrvVector(1000,1000,10000);
	global var TotalPeople=@TOTAL@;
	global var dumpToXSI = @XSI@;
	global var dumpToAVI = @AVI@;
	var terrain = world.GetActorByName("Floor0");
	var floor = terrain.GetNodeByName("Floor");
	var floorisflat = (floor.GetFloor().top == 0);
	var v0, count=0, actor;
	// first exit
	global var va = new DrvVector(@X1P@,0,@Z1P@);
	global var vb = new DrvVector(@X1M@,0,@Z1M@);
	// second exit
	global var va2 = new DrvVector(@X2P@,0,@Z2P@);
	global var vb2 = new DrvVector(@X2M@,0,@Z2M@);

	var mesh = floor.GetMesh();
	if(mesh == nil)
		mesh = floor.GetParent().GetMesh();

	var vmin = new DrvVector(100000, 100000, 10000000);
	var vmax = new DrvVector(-100000, -100000, -10000000);
	var v, n = mesh.nvertices;
	for(var c = 0; c < n; c++) {
		v = mesh.GetVertex(c);
		
		if(v.x < vmin.x)
			vmin.x = v.x;
		if(v.y < vmin.y)
			vmin.y = v.y;
		if(v.z < vmin.z)
			vmin.z = v.z;
		if(v.x > vmax.x)
			vmax.x = v.x;
		if(v.y > vmax.y)
			vmax.y = v.y;
		if(v.z > vmax.z)
			vmax.z = v.z;
	}

	var w = vmax.z - vmin.z;
	var h = vmax.x - vmin.x;

	var dimw = new Integer(5*w/5 + 0.5);	// second 5 instead of radius
	var dimh = new Integer(5*h/5 + 0.5);

	if(dimw < 400)
		dimw = 400;
	if(dimh < 400)
		dimh = 400;

	vmin.MultiplyTransform(vmin, floor.GetGlobalTransform());

	var x = vmin.z;
	var y = vmin.x;

	for (var i=0; i<@NONCLUSTERED@; i++) {
		var tempActor = engine.LoadActor("Archer", world);
		AddClusterData(tempActor, "NonClustered");
	}
	var placed = new List();
)text";

// startup.pc, the two lines written for each cluster.
const std::string_view kStartupCluster = R"text(	v0 = new DrvVector(@GX@,0,@GZ@);
	MyCluster(v0, "Archer", "Clustered");
)text";

// startup.pc, the lines after the clusters (lines 53, 54 and 61 end with a space).
const std::string_view kStartupTail = R"text(	global var nonClusteredList = ExtractCluster("NonClustered");
	for (actor = nonClusteredList.First(); actor != nil; actor = nonClusteredList.Next()) {
		var mat = actor.GetRootNode().GetGlobalTransform();
		mat.position.x = -60 + Math.Rand()%120;
		mat.position.z = -60 + Math.Rand()%120;
		actor.GetRootNode().SetGlobalTransform(mat);
	}
	global var flock = InitializeSimpleFlock("Archer", 0.45, "walk", 5, 15, 60, floor, va, vb);
	flock.CreateNavigationFunction(1, floor, dimw, dimh, 5, 5, va2, vb2);
	i = 0;
	global var glist = world.GetActorList("Archer");
	global var myList = world.GetActorList("Archer");
	var pfd1, pfd2;
	v0 = new DrvVector(0,0,1);
	for (actor = glist.First(); actor != nil; actor = glist.Next()) {
		if ((i%2 == 0) && (i < @PAIRACTORS@)) {	// make Child
			pfd1 = actor.pfd;
			actor.fa.SetTargetSkill("jog", 1500, 1);
		} else if (i < @PAIRACTORS@) {	// make Parent
			pfd2 = actor.pfd;
			flock.SetLeaderFollower(pfd1,pfd2,v0,2);
		} else if (count < @ADULTS@) {	// make Adult
			count++;
		} else {	// make Kid
			actor.fa.SetTargetSkill("jog", 1500, 1);
		}
		flock.EnableFloorCeiling(actor.pfd, TRUE, 0, 15);
		ClosestExit(actor, va, vb, va2, vb2);
		//Console.PrintNl("i=", i, ", z=", mat.position.z, ", nav=", actor.nav);
		i++;
		// mix up the cycle start time
		actor.fa.ikla.loco.skilltime = Math.Rand()%1000;
		// add a pose for stopping
		var stop = world.GetSkillCache().GetSkill("stand", actor);
		actor.fa.ikla.loco.SetStopSkill(stop);
	}
	count = 0;
	var camera = world.GetCamera();
	camera.fovy = 60;
	engine.SetupCamera(camera);
	var T;
	T = new DrvTransform();
	T.Identity();
	T.position.x = @CAMX@;
	T.position.y = @CAMY@;
	T.position.z = @CAMZ@;
	T.rotation.y = -0.42;
	engine.PositionCamera(T);

	world.AddPiccoloActivityByName("Poll");

	if (dumpToAVI==1) {
		InitializeRecord(24); 
		OpenMovie("@MOVIE@", 24); 
		StartMovieCapture();
	}
	if (dumpToXSI==1) {
		InitializeRecord(24);
		for(actor = glist.First(); actor != nil; actor = glist.Next()) {
			if ((actor.pfd == nil)||(actor.pfd=="Null")) continue;
			SubmitActor("@MOCAP@", actor); 
		}
		StartRecord();
	}
}

function Poll(activity, time, world) {
	var actor, pfd;
	var steering = new Float(), speed = new Float(), target = new DrvVector(0,0,0);
	for (actor = myList.First(); actor != nil; actor = myList.Next()) {
		if (DistToExit(actor,va, vb, va2, vb2) < 5) {
			actor.SetScale(0);
			TotalPeople--;
			if ((TotalPeople <= 0)&&(dumpToAVI==1)) {
				CloseMovie();
				RuntimeStop();
			}
			else if ((TotalPeople <= 0)&&(dumpToXSI==1)) {
				CloseRecord();
				RuntimeStop();
			}
			else if (TotalPeople <=0) {
				RuntimeStop();
			}
			myList.Delete();
			var mat = actor.GetRootNode().GetGlobalTransform();
			mat.position = FAR;
			actor.GetRootNode().SetGlobalTransform(mat);
		}
	}
}

function ClosestExit(actor, va, vb, va2, vb2) {
	// checks actor's position versus the two exits
	// if closer to va/vb, sets actor.nav to 0, else 1
	var d1,d2,d3,d4,mat;
	mat = actor.GetRootNode().GetGlobalTransform();
	d1 = Math.Sqrt((va.x-mat.position.x)*(va.x-mat.position.x)+(va.z-mat.position.z)*(va.z-mat.position.z));
	d2 = Math.Sqrt((vb.x-mat.position.x)*(vb.x-mat.position.x)+(vb.z-mat.position.z)*(vb.z-mat.position.z));
	d3 = Math.Sqrt((va2.x-mat.position.x)*(va2.x-mat.position.x)+(va2.z-mat.position.z)*(va2.z-mat.position.z));
	d4 = Math.Sqrt((vb2.x-mat.position.x)*(vb2.x-mat.position.x)+(vb2.z-mat.position.z)*(vb2.z-mat.position.z));

	var l1, l2;
	if (d1 < d2)
		l1 = d1;
	else
		l1 = d2;

	if (d3 < d4)
		l2 = d3;
	else
		l2 = d4;

	if (l1 <= l2)
		actor.nav = 0;
	else
		actor.nav = 1;
}

function DistToExit(actor, va, vb, va2, vb2) {
	// checks actor's position versus the two exits
	// if closer to va/vb, sets actor.nav to 0, else 1
	var d1,d2,d3,d4,mat;
	mat = actor.GetRootNode().GetGlobalTransform();
	d1 = Math.Sqrt((va.x-mat.position.x)*(va.x-mat.position.x)+(va.z-mat.position.z)*(va.z-mat.position.z));
	d2 = Math.Sqrt((vb.x-mat.position.x)*(vb.x-mat.position.x)+(vb.z-mat.position.z)*(vb.z-mat.position.z));
	d3 = Math.Sqrt((va2.x-mat.position.x)*(va2.x-mat.position.x)+(va2.z-mat.position.z)*(va2.z-mat.position.z));
	d4 = Math.Sqrt((vb2.x-mat.position.x)*(vb2.x-mat.position.x)+(vb2.z-mat.position.z)*(vb2.z-mat.position.z));

	var l1, l2;
	if (d1 < d2)
		l1 = d1;
	else
		l1 = d2;

	if (d3 < d4)
		l2 = d3;
	else
		l2 = d4;

	if (l1 <= l2)
		return l1;
	else
		return l2;
}

function MyCluster(center, actorclass, clustername) {
	var actor, mat, v0;

	for (var i=-180.0; i<180.0; i+=36) {
		actor = engine.LoadActor(actorclass, world);
		mat = actor.GetRootNode().GetGlobalTransform();
		mat.position.x = center.x+15*Math.Cos(i/180.0*PI);
		mat.position.z = center.z+15*Math.Sin(i/180.0*PI);
		actor.GetRootNode().SetGlobalTransform(mat);
		AddClusterData(actor, clustername);
	}
}
)text";

// startup.pc, the two lines written for each person scattered on the floor by Egressa.
const std::string_view kStartupPerson = R"text(	v0 = new DrvVector(@PX@,0,@PZ@);
	MyPerson(v0, "Archer", "Scattered");
)text";

// startup.pc, the function that stands one person at a point, after the tail when people are
// scattered on the floor.
const std::string_view kStartupPersonFunction = R"text(
function MyPerson(center, actorclass, clustername) {
	var actor, mat;

	actor = engine.LoadActor(actorclass, world);
	mat = actor.GetRootNode().GetGlobalTransform();
	mat.position.x = center.x;
	mat.position.z = center.z;
	actor.GetRootNode().SetGlobalTransform(mat);
	AddClusterData(actor, clustername);
}
)text";

}  // namespace fixed_files

}  // namespace egressa
