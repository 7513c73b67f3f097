#include "OrvcimCommandLine.h"

#include "TestCIMServer.h"
#include "cim/xml/CIMExportRequest.h"
#include "cim/value/CIMPropertyList.h"
#include "cim/xml/CIMXmlCodec.h"
#include "cim/http/HttpClientConnection.h"

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace orvcim {
namespace {

using namespace cim;

CIMInstance volume()
{
    CIMInstance source("CIM_Job");
    source.addProperty(CIMProperty("Name", CIMValue("format")));
    CIMValue names(std::vector<std::string>{"a \"b\"", ""});
    names.setNullElements({false, true});
    CIMInstance instance("CIM_StorageVolume");
    instance.addProperty(CIMProperty("DeviceID", CIMValue("v1")));
    instance.addProperty(CIMProperty("BlockSize", CIMValue(std::uint64_t{512})));
    instance.addProperty(CIMProperty("ElementType", CIMValue(std::uint16_t{3})));
    instance.addProperty(CIMProperty("Names", names));
    instance.addProperty(CIMProperty("Caption", CIMValue(CIMType::String, false)));
    instance.addProperty(CIMProperty("LastJob", CIMValue(source)));
    instance.setPath(CIMObjectPath("root/snia:CIM_StorageVolume.DeviceID=\"v1\""));
    return instance;
}

CIMResponse respond(const CIMRequest& request)
{
    CIMResponse response;
    const std::string method = request.methodName.getString();
    if (method == "EnumerateInstances")
        return test::namedInstancesResponse({volume()});
    if (method == "GetInstance") {
        response.kind = CIMReturnKind::Instances;
        response.instances = {volume()};
    } else if (method == "CreateInstance") {
        response.kind = CIMReturnKind::InstanceNames;
        response.paths = {CIMObjectPath("CIM_StorageVolume.DeviceID=\"new\"")};
    } else if (method == "DeleteInstance" && request.findParam("InstanceName")->getValue().toString().find("gone") != std::string::npos) {
        response.error = CIMError{CIMStatusCode::NotFound, "no volume gone\nat all", {}};
    } else if (method == "EnumerateInstanceNames" || method == "AssociatorNames") {
        response.kind = CIMReturnKind::InstancePaths;
        CIMObjectPath withHost("//array1/root/snia:CIM_StorageVolume.DeviceID=\"v1\"");
        response.paths = {withHost, CIMObjectPath("root/snia:CIM_StorageVolume.DeviceID=\"v2\"")};
    } else if (request.extrinsic && method == "Fail") {
        response.returnValue = CIMValue(std::uint32_t{5});
    } else if (request.extrinsic) {
        response.returnValue = CIMValue(std::uint32_t{4096});
        response.outParams.emplace_back(CIMName("Job"), CIMValue(CIMObjectPath("root/snia:CIM_ConcreteJob.InstanceID=\"j1\"")));
    }
    return response;
}

class OrvcimCommandLineTest : public ::testing::Test {
protected:
    int run(std::vector<std::string> args)
    {
        OrvcimCommandLine commandLine(m_out, m_err);
        return commandLine.run(std::move(args));
    }

    std::string url(const std::string& path) const
    {
        return "http://admin:secret@127.0.0.1:" + std::to_string(m_server.port()) + "/" + path;
    }

    const CIMRequest& lastRequest()
    {
        m_received = m_server.received();
        return m_received.back().request;
    }

    test::TestCIMServer m_server{respond};
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::vector<test::ReceivedRequest> m_received;
};

TEST_F(OrvcimCommandLineTest, EnumerationPrintsOneReadableBlockPerInstance)
{
    ASSERT_EQ(run({"ei", url("root/snia:CIM_StorageVolume")}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(),
              "root/snia:CIM_StorageVolume.DeviceID=\"v1\"\n"
              "  DeviceID : string = \"v1\"\n"
              "  BlockSize : uint64 = 512\n"
              "  ElementType : uint16 = 3\n"
              "  Names : string[] = {\"a \\\"b\\\"\",NULL}\n"
              "  Caption : string = NULL\n"
              "  LastJob : instance =\n"
              "    instance of CIM_Job\n"
              "      Name : string = \"format\"\n"
              "\n");
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(OrvcimCommandLineTest, AssociationOptionsReachTheRequest)
{
    ASSERT_EQ(run({"ain", url("root/snia:CIM_StorageVolume.DeviceID=\"v1\""), "-ac", "CIM_AllocatedFromStoragePool", "-rc",
                   "CIM_StoragePool", "-arc", "Dependent", "-arr", "Antecedent"}),
              0)
        << m_err.str();
    const CIMRequest& request = lastRequest();
    EXPECT_EQ(request.methodName, CIMName("AssociatorNames"));
    EXPECT_EQ(request.findParam("AssocClass")->getValue(), CIMValue("CIM_AllocatedFromStoragePool"));
    EXPECT_EQ(request.findParam("ResultClass")->getValue(), CIMValue("CIM_StoragePool"));
    EXPECT_EQ(request.findParam("Role")->getValue(), CIMValue("Dependent"));
    EXPECT_EQ(request.findParam("ResultRole")->getValue(), CIMValue("Antecedent"));
}

TEST_F(OrvcimCommandLineTest, MethodCallSendsTheArgumentsAndPrintsTheResult)
{
    ASSERT_EQ(run({"cm", url("root/snia:CIM_StorageConfigurationService.Name=\"scs\""), "CreateOrModifyElementFromStoragePool",
                   "ElementName=\"lun 1\"", "Size=1073741824", "InPool=root/snia:CIM_StoragePool.InstanceID=\"p1\""}),
              0)
        << m_err.str();
    EXPECT_EQ(m_out.str(), "ReturnValue = 4096\nJob = root/snia:CIM_ConcreteJob.InstanceID=\"j1\"\n\n");
    const CIMRequest& request = lastRequest();
    EXPECT_EQ(request.target, CIMObjectPath("root/snia:CIM_StorageConfigurationService.Name=\"scs\""));
    EXPECT_EQ(request.findParam("ElementName")->getValue(), CIMValue("lun 1"));
    EXPECT_EQ(request.findParam("Size")->getValue().toString(), "1073741824");
    EXPECT_EQ(request.findParam("InPool")->getValue(), CIMValue(CIMObjectPath("root/snia:CIM_StoragePool.InstanceID=\"p1\"")));
}

TEST_F(OrvcimCommandLineTest, MethodReturningAFailurePrintsItAndExitsOne)
{
    EXPECT_EQ(run({"cm", url("root/snia:CIM_StorageConfigurationService.Name=\"scs\""), "Fail"}), 1);
    EXPECT_EQ(m_out.str(), "ReturnValue = 5\n\n");
    EXPECT_NE(m_err.str().find("Fail returned 5"), std::string::npos) << m_err.str();
}

TEST_F(OrvcimCommandLineTest, InstanceNamesAndAssociatorNamesPrintOnePathALineWithoutHost)
{
    const std::string expected = "root/snia:CIM_StorageVolume.DeviceID=\"v1\"\n"
                                 "root/snia:CIM_StorageVolume.DeviceID=\"v2\"\n";
    ASSERT_EQ(run({"ein", url("root/snia:CIM_StorageVolume")}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(), expected);
    m_out.str("");
    ASSERT_EQ(run({"ain", url("root/snia:CIM_StoragePool.InstanceID=\"p1\"")}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(), expected);
}

TEST_F(OrvcimCommandLineTest, TimeoutIsTakenBeforeOrAfterTheSubcommand)
{
    EXPECT_EQ(run({"ein", url("root/snia:CIM_StorageVolume"), "--timeout", "7000"}), 0) << m_err.str();
    EXPECT_EQ(run({"--timeout", "7000", "ein", url("root/snia:CIM_StorageVolume")}), 0) << m_err.str();
    EXPECT_EQ(run({"ein", "--timeout", "x", url("root/snia:CIM_StorageVolume")}), 2);
}

TEST_F(OrvcimCommandLineTest, UnknownSubcommandIsNamed)
{
    EXPECT_EQ(run({"--timeout", "10", "frob", url("root/snia:CIM_StorageVolume")}), 2);
    EXPECT_NE(m_err.str().find("unknown subcommand \"frob\""), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("ein"), std::string::npos) << m_err.str();
    m_err.str("");
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(m_err.str().find("unknown subcommand"), std::string::npos) << m_err.str();
}

TEST_F(OrvcimCommandLineTest, ListenAddressThatIsNoAddressIsNamed)
{
    EXPECT_EQ(run({"listen", "--address", "127.0.0.999", "--from", "127.0.0.1", "--count", "1"}), 1);
    EXPECT_NE(m_err.str().find("--address \"127.0.0.999\" is not an IPv4 or IPv6 address"), std::string::npos)
        << m_err.str();
}

TEST_F(OrvcimCommandLineTest, ModifyUsesThePropertyTypesOfTheServersInstance)
{
    ASSERT_EQ(run({"mi", url("root/snia:CIM_StorageVolume.DeviceID=\"v1\""), "ElementType=5"}), 0) << m_err.str();
    const CIMRequest& request = lastRequest();
    EXPECT_EQ(request.methodName, CIMName("ModifyInstance"));
    const CIMInstance sent = request.findParam("ModifiedInstance")->getValue().get<CIMInstance>();
    EXPECT_EQ(sent.getPropertyValue("ElementType"), CIMValue(std::uint16_t{5}));
    EXPECT_EQ(CIMPropertyList::fromValue(request.findParam("PropertyList")->getValue()), CIMPropertyList({CIMName("ElementType")}));
    EXPECT_EQ(m_out.str(), "modified root/snia:CIM_StorageVolume.DeviceID=\"v1\"\n\n");
}

TEST_F(OrvcimCommandLineTest, CreateTurnsTheUrlKeysIntoProperties)
{
    ASSERT_EQ(run({"ci", url("root/snia:CIM_IndicationFilter.Name=\"f1\""), "Query=\"SELECT * FROM CIM_InstCreation\""}), 0)
        << m_err.str();
    const CIMInstance sent = lastRequest().findParam("NewInstance")->getValue().get<CIMInstance>();
    EXPECT_EQ(sent.getPropertyValue("Name"), CIMValue("f1"));
    EXPECT_EQ(sent.getPropertyValue("Query"), CIMValue("SELECT * FROM CIM_InstCreation"));
    EXPECT_EQ(m_out.str(), "created root/snia:CIM_StorageVolume.DeviceID=\"new\"\n\n");
}

TEST_F(OrvcimCommandLineTest, FailuresAreOneLineAndANonZeroStatus)
{
    EXPECT_EQ(run({"di", url("root/snia:CIM_StorageVolume.DeviceID=\"gone\"")}), 1);
    EXPECT_EQ(m_err.str(), "orvcim: CIM_ERR_NOT_FOUND: no volume gone at all\n");
    EXPECT_EQ(m_out.str(), "");

    m_err.str("");
    EXPECT_EQ(run({"gi", url("root/snia:CIM_StorageVolume")}), 1) << "gi needs keys";
    const std::string error = m_err.str();
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;

    EXPECT_EQ(run({"frobnicate"}), 2);
}

TEST(OrvcimListen, PrintsEachIndicationAsABlockAndStopsAfterTheCount)
{
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor probe(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::uint16_t port = probe.local_endpoint().port();
    probe.close();

    std::ostringstream out;
    std::ostringstream err;
    int status = -1;
    std::thread listener([&] {
        OrvcimCommandLine commandLine(out, err);
        status = commandLine.run({"listen", "--address", "127.0.0.1", "--from", "127.0.0.1", "--port", std::to_string(port), "--count", "2"});
    });

    HttpClientConnection sender;
    for (int attempt = 0; attempt < 500; ++attempt) {
        try {
            sender.connect("127.0.0.1", port);
            break;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    for (const char* id : {"m1", "m2"}) {
        CIMInstance indication("CIM_InstDeletion");
        indication.addProperty(CIMProperty("IndicationIdentifier", CIMValue(id)));
        HttpClientConnection::Request request{boost::beast::http::verb::post, "/CIMListener/array1", 11};
        request.set("CIMExport", "MethodRequest");
        request.set("CIMExportMethod", "ExportIndication");
        request.body() = encodeExportRequest(CIMExportRequest::indication(id, indication));
        EXPECT_EQ(sender.exchange(request).result_int(), 200);
    }
    listener.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.str(),
              "indication to /CIMListener/array1 from 127.0.0.1, MESSAGE ID \"m1\"\n"
              "instance of CIM_InstDeletion\n"
              "  IndicationIdentifier : string = \"m1\"\n\n"
              "indication to /CIMListener/array1 from 127.0.0.1, MESSAGE ID \"m2\"\n"
              "instance of CIM_InstDeletion\n"
              "  IndicationIdentifier : string = \"m2\"\n\n");
}

} // namespace
} // namespace orvcim
